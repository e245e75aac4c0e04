#include "report/report_channels.h"

#include "platform/files/file_table.h"
#include "platform/run_end/break_flag.h"
#include "platform/run_end/run_time_error.h"
#include "platform/world/console.h"

namespace report {

void ShowLine(std::string_view text) {
  run_end::BreakCheck();
  world::WriteScreenLine(text);
  world::CheckScreen();
}

namespace {

// The bytes of a line come partly from strangers' files: none of them may
// end the line early or steer whatever the log is shown or printed on.
void PutInLog(common::FileNumber log, std::string_view text, bool holds_control_byte) {
  run_end::ConcernedName concern(kLogFileName);
  if (!holds_control_byte) return files::WriteLine(log, text);
  common::Text masked(text);
  common::MaskControlBytes(masked);
  files::WriteLine(log, masked);
}

}  // namespace

void LogLine(common::FileNumber log, std::string_view text) {
  if (log != kNoLog) PutInLog(log, text, common::HoldsControlByte(text));
}

void ReportLine(common::FileNumber log, std::string_view text) {
  // One look for control bytes serves the screen and the log.
  const bool holds_control_byte = common::HoldsControlByte(text);
  ShowReportedLine(text, holds_control_byte);
  LogReportedLine(log, text, holds_control_byte);
}

void CommitRecord(common::FileNumber log) {
  PutRecordOnDisk(log);
  world::CommitScreen();
}

void ShowReportedLine(std::string_view text, bool holds_control_byte) {
  run_end::BreakCheck();
  world::WriteScreenLine(text, holds_control_byte);
  world::CheckScreen();
}

void LogReportedLine(common::FileNumber log, std::string_view text, bool holds_control_byte) {
  if (log != kNoLog) PutInLog(log, text, holds_control_byte);
}

void PutRecordOnDisk(common::FileNumber log) {
  run_end::ConcernedName concern(kLogFileName);
  files::PutLinesOnDisk(log);
}

int64_t RecordLength(common::FileNumber log) {
  return files::TextLength(log);
}

void CutRecordBack(common::FileNumber log, int64_t length) {
  files::CutTextFile(log, length);
}

}  // namespace report
