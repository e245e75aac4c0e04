// Every German text the program itself shows, but for the command
// interpreter's (platform/shell/shell_texts.h), the run-time errors'
// (platform/run_time_error.cc) and the lines of the check and its summary
// (report/report_texts.h). A wording is corrected here and nowhere else.
#pragma once

#include <string_view>

#include "common/cp850.h"

namespace app_text {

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
