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

// Start-up: the banner's two lines (the second: kEdition, kVersion, the
// version, kVersionDate), the syntax line, the manual's place.
inline constexpr std::string_view kBanner =
    "DATWACHT - Checkt den Ordner von Kazaa auf defekte Dateien.";
inline constexpr std::string_view kEdition = "Freie Linux-Fassung";
inline constexpr std::string_view kVersion = ", Version ";
inline constexpr std::string_view kVersionDate = " vom 10. Maerz 2003.";
inline constexpr std::string_view kSyntax = "Syntax: DATWACHT Part:\\Ordner [/nokill]";
inline constexpr std::string_view kManual = "Anleitung: ";
// What becomes of defective files, with /nokill and without.
inline constexpr std::string_view kKeepsDefective =
    "ACHTUNG: Defekte Dateien werden NICHT gelöscht!"_cp850;
inline constexpr std::string_view kDeletesDefective =
    "ACHTUNG: Defekte Dateien werden unwiderbringlich gelöscht!"_cp850;
// kUnknownParameter, the rest of the command line, kNotKnown.
inline constexpr std::string_view kUnknownParameter = "Kommando-Parameter ";
inline constexpr std::string_view kNotKnown = " nicht bekannt.";
inline constexpr std::string_view kScanFolder = "Verzeichnispfad: ";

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
