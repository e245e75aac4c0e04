// The application's own texts. Each layer words its own in one table: the
// command interpreter in platform/shell/shell_texts.h, the run-time errors
// in platform/run_time_error.cc, the verdict lines in
// statefile/statefile_texts.h, the log's header, the path list and the
// summary in report/report_texts.h. A wording is corrected there and
// nowhere else.
#pragma once

#include <string_view>

#include "common/cp850.h"

namespace app_text {

// Start-up: the banner's two lines (the second: the build's edition,
// kVersion, the version, kVersionDate), the syntax line, the manual's place.
inline constexpr std::string_view kBanner =
    "DATWACHT - Checkt den Ordner von Kazaa auf defekte Dateien.";
inline constexpr std::string_view kVersion = ", Version ";
inline constexpr std::string_view kVersionDate = " vom 10. Maerz 2003.";
inline constexpr std::string_view kSyntax = "Syntax: DATWACHT Part:\\Ordner [/nokill]";
inline constexpr std::string_view kManual = "Anleitung: ";
// What --help says of the options.
inline constexpr std::string_view kOptionLines[] = {
    "  /nokill        defekte Dateien bleiben liegen"_cp850,
    "  /test          Testlauf: zeigt alles, löscht, verschiebt und ändert nichts"_cp850,
    "  /move:Ordner   defekte Dateien in den Ordner verschieben statt löschen"_cp850,
    "  /csv:Datei     dazu eine Tabelle aller Dateien und Reparaturen (CSV, UTF-8)",
    "Unter Linux den Ordner in Anführungszeichen: datwacht 'E:\\KAZAA' /test"_cp850,
};
// What becomes of defective files: kept, moved (kMovesDefective, the
// folder, kMovedThere) or deleted; and what a test run leaves.
inline constexpr std::string_view kKeepsDefective =
    "ACHTUNG: Defekte Dateien werden NICHT gelöscht!"_cp850;
inline constexpr std::string_view kMovesDefective = "ACHTUNG: Defekte Dateien werden nach ";
inline constexpr std::string_view kMovedThere = " verschoben!";
inline constexpr std::string_view kDeletesDefective =
    "ACHTUNG: Defekte Dateien werden unwiderbringlich gelöscht!"_cp850;
inline constexpr std::string_view kTestRun =
    "TESTLAUF: Nichts wird gelöscht, verschoben oder angelegt; datwacht.log bleibt, wie es ist."_cp850;
// A test run with /csv:: kTestRunWithCsv, the file, kTestRunWithCsvEnd.
inline constexpr std::string_view kTestRunWithCsv =
    "TESTLAUF: Nichts wird gelöscht, verschoben oder angelegt außer der CSV-Datei "_cp850;
inline constexpr std::string_view kTestRunWithCsvEnd = "; datwacht.log bleibt, wie es ist.";
// A /move: folder refused: kNoMoveFolder, or kMoveFolder, the folder and
// why.
inline constexpr std::string_view kNoMoveFolder = "Nach /move: fehlt der Zielordner.";
inline constexpr std::string_view kMoveFolder = "Zielordner ";
inline constexpr std::string_view kMoveFolderMissing = " von /move: gibt es nicht.";
inline constexpr std::string_view kMoveFolderIsScanned =
    " von /move: ist der geprüfte Ordner selbst."_cp850;
// A /csv: file refused: kNoCsvFile, or kCsvFile, the name and why.
inline constexpr std::string_view kNoCsvFile = "Nach /csv: fehlt der Dateiname.";
inline constexpr std::string_view kCsvFile = "CSV-Datei ";
inline constexpr std::string_view kCsvFileNoFolder =
    " von /csv: liegt in einem Ordner, den es nicht gibt.";
inline constexpr std::string_view kCsvFileIsFolder = " von /csv: ist ein Ordner.";
inline constexpr std::string_view kCsvFileBadName = " von /csv: ist kein gültiger Dateiname."_cp850;
inline constexpr std::string_view kCsvFileIsStateFile =
    " von /csv: endet auf .DAT wie die Download-Dateien.";
inline constexpr std::string_view kCsvFileIsOwnFile =
    " von /csv: ist eine Datei des Programms selbst.";
// kUnknownParameter, the rest of the command line, kNotKnown.
inline constexpr std::string_view kUnknownParameter = "Kommando-Parameter ";
inline constexpr std::string_view kNotKnown = " nicht bekannt.";
inline constexpr std::string_view kScanFolder = "Verzeichnispfad: ";

// A defective file's second log line when it was moved, before the name it
// got.
inline constexpr std::string_view kMovedTo = "        verschoben nach ";

// Standard error: kFailure, the number, kFailureMessage, the message,
// kFailureMessageEnd, kConcerns and the name; kHeldElsewhere after a state
// file's 70. A missing scan folder: kNoFolder, the folder, kNoFolderEnd.
inline constexpr std::string_view kFailure = "DATWACHT: Fehler ";
inline constexpr std::string_view kFailureMessage = " (";
inline constexpr std::string_view kFailureMessageEnd = ")";
inline constexpr std::string_view kConcerns = ": ";
inline constexpr std::string_view kHeldElsewhere =
    " - die Datei hält ein anderes Programm, wohl ein laufendes Download-Programm, offen."_cp850;
inline constexpr std::string_view kNoFolder = "DATWACHT: Ordner ";
inline constexpr std::string_view kNoFolderEnd = " gibt es nicht.";

// The end of a run.
inline constexpr std::string_view kPressAnyKey = "Beliebige Taste zum Fortsetzen drücken"_cp850;
inline constexpr std::string_view kInterrupted = "*Unterbrochen*";
// After the error's message, before its address.
inline constexpr std::string_view kErrorLocation =
    " in Zeile Keine Zeilennummer in Modul DATWACHT an Adresse ";

// A DOS world that cannot start, named before the report.
inline constexpr std::string_view kStartFolder = "Startordner ";
inline constexpr std::string_view kOnNoDrive = " liegt auf keinem Laufwerk (Laufwerke:";
inline constexpr std::string_view kNoDrives = " keine";
inline constexpr std::string_view kDrivesEnd = ").";
inline constexpr std::string_view kWinePrefix = "Wine-Präfix "_cp850;
inline constexpr std::string_view kPrefixNoFolder = " hat keinen Ordner dosdevices.";
inline constexpr std::string_view kPrefixNoDrives = " hat keine Laufwerke in dosdevices.";

}  // namespace app_text
