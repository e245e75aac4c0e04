#include "report/report_channels.h"

#include "platform/files/file_table.h"
#include "platform/run_end/break_flag.h"
#include "platform/run_end/run_time_error.h"
#include "platform/world/console.h"

void ShowLine(std::string_view text) {
  BreakCheck();
  WriteScreenLine(text);
  CheckScreen();
}

namespace {

// The bytes of a line come partly from strangers' files: none of them may
// end the line early or steer whatever the log is shown or printed on.
void PutInLog(FileNumber log, std::string_view text, bool holds_control_byte) {
  ConcernedName concern(kLogFileName);
  if (!holds_control_byte) return WriteLine(log, text);
  Text masked(text);
  MaskControlBytes(masked);
  WriteLine(log, masked);
}

}  // namespace

void LogLine(FileNumber log, std::string_view text) {
  if (log != kNoLog) PutInLog(log, text, HoldsControlByte(text));
}

void ReportLine(FileNumber log, std::string_view text) {
  // One look for control bytes serves the screen and the log.
  const bool holds_control_byte = HoldsControlByte(text);
  ShowReportedLine(text, holds_control_byte);
  LogReportedLine(log, text, holds_control_byte);
}

void CommitRecord(FileNumber log) {
  PutRecordOnDisk(log);
  CommitScreen();
}

void ShowReportedLine(std::string_view text, bool holds_control_byte) {
  BreakCheck();
  WriteScreenLine(text, holds_control_byte);
  CheckScreen();
}

void LogReportedLine(FileNumber log, std::string_view text, bool holds_control_byte) {
  if (log != kNoLog) PutInLog(log, text, holds_control_byte);
}

void PutRecordOnDisk(FileNumber log) {
  ConcernedName concern(kLogFileName);
  PutLinesOnDisk(log);
}

int64_t RecordLength(FileNumber log) {
  return TextLength(log);
}

void CutRecordBack(FileNumber log, int64_t length) {
  CutTextFile(log, length);
}
