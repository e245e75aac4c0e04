// The application's own texts. Each layer words its own in one table: the
// command interpreter in platform/shell/shell_texts.h, the run-time errors
// in platform/run_end/run_time_error.cc, the verdict lines in
// statefile/statefile_texts.h, the log's header, the path list and the
// summary in report/report_texts.h. A wording is corrected there and
// nowhere else.
#pragma once

#include <string_view>

#include "common/cp850.h"

namespace app::text {

using common::operator""_cp850;

// Start-up: the banner's two lines (the second: the build's edition,
// kVersion, the version, kVersionDate), the syntax line, the manual's place.
inline constexpr std::string_view kBanner =
    "DATWACHT - Checkt den Ordner von Kazaa auf defekte Dateien.";
inline constexpr std::string_view kVersion = ", Version ";
inline constexpr std::string_view kVersionDate = " vom 10. Maerz 2003.";
inline constexpr std::string_view kSyntax = "Syntax: DATWACHT Part:\\Ordner [/nokill]";
inline constexpr std::string_view kManual = "Anleitung: ";
// What --help says: each option of kOptions (command_interface.h) in its
// order, the words that answer alone, how to write the folder in a Linux
// shell or in Windows' cmd, which takes no single quotes, the exit statuses
// and the environment.
inline constexpr std::string_view kOptionLines[] = {
    "  /nokill        defekte Dateien bleiben liegen"_cp850,
    "  /test          Testlauf: zeigt alles, löscht, verschiebt und ändert nichts"_cp850,
    "  /move:Ordner   defekte Dateien in den Ordner verschieben statt löschen"_cp850,
    "  /csv:Datei     dazu eine Tabelle aller Dateien und Reparaturen (CSV, UTF-8)",
};
inline constexpr std::string_view kAloneWords =
    "Allein angegeben: --help, -h oder /? zeigt diese Hilfe, --version die Version.";
inline constexpr std::string_view kShellFolderLines[] = {
    "Unter Linux den Ordner in Anführungszeichen: datwacht 'E:\\KAZAA' /test"_cp850,
    "  (mit Leerzeichen: 'E:\\My Shared Folder'), oder ein Linux-Ordner auf einem",
    "  Laufwerk: datwacht ~/kazaa /test",
};
inline constexpr std::string_view kCmdFolderLines[] = {
    "In cmd den Ordner ohne oder in doppelten Anführungszeichen, nie in '...':"_cp850,
    "  datwacht E:\\KAZAA /test",
    "  datwacht \"C:\\Programme\\KaZaA\\My Shared Folder\" /test",
};
inline constexpr std::string_view kStatusLines[] = {
    "Exit-Status: 0 normales Ende; 1 Parameter unbekannt, /move:-Ordner oder",
    "  /csv:-Datei unbrauchbar; 2-76 und 255 Laufzeitfehler (seine Nummer);",
    "  100 den Ordner gibt es nicht, oder er liegt auf keinem Laufwerk;",
    "  130 Strg+C; 143 SIGTERM, Fenster geschlossen; 129 SIGHUP; 131 SIGQUIT",
};
inline constexpr std::string_view kEnvironmentLines[] = {
    "Umgebung: COMSPEC leer oder COMMAND.COM (Windows: cmd.exe), sonst Fehler 5;",
    "  DATWACHT_READ_AHEAD=0 liest nicht voraus; unter Linux sind die Laufwerke",
    "  die Verweise in WINEPREFIX/dosdevices, ohne WINEPREFIX in HOME/.wine",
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
// A host folder given as the folder: kHostFolder, its host path, then
// kHostFolderIs and its DOS folder; or on no drive kOnNoDrive, the drives
// (below), kDrivesEnd, and where a link would give it a letter,
// kBecomesDrive, the letter, kWithLink and the link command.
inline constexpr std::string_view kHostFolder = "Ordner ";
inline constexpr std::string_view kHostFolderIs = " ist ";
// More than one drive holds it: kHostFolder, the path, kOnDrives, each DOS
// folder after a blank, kNameOne.
inline constexpr std::string_view kOnDrives = " liegt auf mehreren Laufwerken:";
inline constexpr std::string_view kNameOne = " - bitte einen davon angeben.";
inline constexpr std::string_view kBecomesDrive = " Laufwerk ";
inline constexpr std::string_view kWithLink = " wird er mit: ln -s ";

// A defective file's second log line when it was moved, before the name it
// got.
inline constexpr std::string_view kMovedTo = "        verschoben nach ";
// A test run's lines under a DEFEKT or PFAD line: the stored path whole,
// and with /move: the name the file would get there.
inline constexpr std::string_view kStoredPath = "        gespeichert: ";
inline constexpr std::string_view kWouldMoveTo = "        würde verschoben nach "_cp850;

// Standard error: kFailure, the number, kFailureMessage, the message,
// kFailureMessageEnd, kConcerns and the name; kHeldElsewhere after a state
// file's 70. A missing scan folder: kNoFolder, the folder, kNoFolderEnd.
inline constexpr std::string_view kFailure = "DATWACHT: Fehler ";
inline constexpr std::string_view kFailureMessage = " (";
inline constexpr std::string_view kFailureMessageEnd = ")";
inline constexpr std::string_view kConcerns = ": ";
inline constexpr std::string_view kHeldElsewhere =
    " - die Datei hält ein anderes Programm, wohl ein laufendes Download-Programm, offen."_cp850;
// What caused a failure, after its line: kCauseFolder and the folder, or
// the file's or the disk's protection; then, for a file that could not go
// (75) or that another program holds (70), what to do.
inline constexpr std::string_view kCauseFolder = " - keine Schreibberechtigung im Ordner ";
inline constexpr std::string_view kCauseFileReadOnly = " - die Datei ist schreibgeschützt"_cp850;
inline constexpr std::string_view kCauseDiskReadOnly = " - das Laufwerk ist schreibgeschützt"_cp850;
inline constexpr std::string_view kAdviceRefused =
    "DATWACHT: Abhilfe: das Recht zum Löschen geben, oder mit /nokill nur prüfen."_cp850;
inline constexpr std::string_view kAdviceHeld =
    "DATWACHT: Abhilfe: das Download-Programm beenden, oder mit /nokill nur prüfen."_cp850;
inline constexpr std::string_view kNoFolder = "DATWACHT: Ordner ";
inline constexpr std::string_view kNoFolderEnd = " gibt es nicht.";
// A scan folder (kNoFolder) or a /move: folder (kMoveFolder) whose way
// leaves its drive: the folder, kLeavesDrive, the drive, kLeavesTo, the
// host folder and "."; then how to give the host folder a letter, by a
// drive link (kLetterByLink, the folder, the link) or by subst.
inline constexpr std::string_view kLeavesDrive = " führt aus Laufwerk "_cp850;
inline constexpr std::string_view kLeavesTo = " hinaus nach ";
inline constexpr std::string_view kLetterByLink =
    "Einen eigenen Laufwerksbuchstaben gibt ihm ein Link in dosdevices: ln -s ";
inline constexpr std::string_view kLetterBySubst =
    "Einen eigenen Laufwerksbuchstaben gibt ihm: subst ";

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

}  // namespace app::text
