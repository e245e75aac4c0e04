// What a user or a script meets of the program from outside: the options
// the command line takes and the statuses a run ends with. Start-up, the run
// and its conclusion use these constants, and a test holds the manuals and
// --help to these lists, so that a new option or status no document names
// fails there.
#pragma once

#include <string_view>

#include "platform/run_end/run_time_error.h"

namespace app {

// Each found in any letter case anywhere on the command line; the folder of
// /move: follows it up to the next blank.
inline constexpr std::string_view kKeepOption = "/nokill";
inline constexpr std::string_view kTestOption = "/test";
inline constexpr std::string_view kMoveOption = "/move:";
// The record's file follows it up to the next blank.
inline constexpr std::string_view kCsvOption = "/csv:";
// Every option, in the order --help names them (text::kOptionLines).
inline constexpr std::string_view kOptions[] = {kKeepOption, kTestOption, kMoveOption, kCsvOption};

// Alone on the command line, each answers and runs nothing.
inline constexpr std::string_view kHelpWords[] = {"--help", "-h", "/?"};
inline constexpr std::string_view kVersionWord = "--version";

inline constexpr int kNormalEndStatus = 0;
// The syntax line after an unknown parameter, or a /move: folder unfit.
inline constexpr int kRefusedStatus = 1;
// The scan folder, or its drive, did not exist: the run itself goes as for
// an empty folder.
inline constexpr int kScanFolderMissingStatus = 100;
// A run ended by a signal ends with this plus the signal's number.
inline constexpr int kSignalStatusBase = 128;

// The statuses from `first` to `last`.
struct StatusRange {
  int first;
  int last;
};
// Every status a run can end with. A run-time error ends with its number.
inline constexpr StatusRange kExitStatuses[] = {
    {kNormalEndStatus, kNormalEndStatus},
    {kRefusedStatus, kRefusedStatus},
    {int(run_end::RunTimeErrorNumber::kSyntaxError),
     int(run_end::RunTimeErrorNumber::kPathNotFound)},
    {kScanFolderMissingStatus, kScanFolderMissingStatus},
    {kSignalStatusBase + 1, kSignalStatusBase + 1},    // SIGHUP
    {kSignalStatusBase + 2, kSignalStatusBase + 2},    // SIGINT, Ctrl+C
    {kSignalStatusBase + 3, kSignalStatusBase + 3},    // SIGQUIT
    {kSignalStatusBase + 15, kSignalStatusBase + 15},  // SIGTERM, a closed console
    {int(run_end::RunTimeErrorNumber::kUnprintableError),
     int(run_end::RunTimeErrorNumber::kUnprintableError)},
};

}  // namespace app
