// The two report channels: the screen (standard output) and the log file.
#pragma once

#include <string_view>

#include "common/run_state.h"

namespace report {

// The text and a line end on the screen; a screen that cannot be written
// ends the run (57, or 61 for a full disk).
void ShowLine(std::string_view text);
// The log file's name, in the start directory.
inline constexpr std::string_view kLogFileName = "datwacht.log";
// The log of a test run, which leaves the last real run's log as it is.
inline constexpr common::FileNumber kNoLog = 0;

// The text and a line end in the log file; none with kNoLog.
void LogLine(common::FileNumber log, std::string_view text);
// The screen first, then the log, the same text.
void ReportLine(common::FileNumber log, std::string_view text);
// Hands what the screen and the log hold buffered to the system, and waits
// until the log's lines are on the disk, so that nothing is done ahead of a
// record that a power loss could take; a failure ends the run.
void CommitRecord(common::FileNumber log);

// The halves of ReportLine, for lines held back until the deletions they
// record can wait for the disk together: the screen's, then the log's.
void ShowReportedLine(std::string_view text, bool holds_control_byte);
void LogReportedLine(common::FileNumber log, std::string_view text, bool holds_control_byte);
// CommitRecord's wait for the disk alone.
void PutRecordOnDisk(common::FileNumber log);
// How long the log is so far; and the log cut back to such a length, on
// the disk too, so that it holds no line ahead of what a failure left
// undone (never raises).
int64_t RecordLength(common::FileNumber log);
void CutRecordBack(common::FileNumber log, int64_t length);

}  // namespace report
