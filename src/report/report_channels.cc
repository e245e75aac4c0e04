#include "report/report_channels.h"

#include "platform/console.h"
#include "platform/files/file_services.h"
#include "platform/run_end.h"

void ShowLine(std::string_view text) {
  BreakCheck();
  WriteScreenLine(text);
  CheckScreen();
}

// The bytes of a line come partly from strangers' files: none of them may
// end the line early or steer whatever the log is shown or printed on.
void LogLine(const RunState& run, std::string_view text) {
  if (!HoldsControlByte(text)) return WriteLine(run.LogFile, text);
  Text masked(text);
  MaskControlBytes(masked);
  WriteLine(run.LogFile, masked);
}

void ReportLine(const RunState& run, std::string_view text) {
  ShowLine(text);
  LogLine(run, text);
}

void CommitRecord(const RunState& run) {
  WritePendingLines(run.LogFile);
  CommitScreen();
}
