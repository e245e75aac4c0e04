#include "report/report_channels.h"

#include "platform/break_flag.h"
#include "platform/console.h"
#include "platform/files/file_table.h"
#include "platform/run_time_error.h"

void ShowLine(std::string_view text) {
  BreakCheck();
  WriteScreenLine(text);
  CheckScreen();
}

// The bytes of a line come partly from strangers' files: none of them may
// end the line early or steer whatever the log is shown or printed on.
void LogLine(FileNumber log, std::string_view text) {
  if (log == kNoLog) return;
  ConcernedName concern(kLogFileName);
  if (!HoldsControlByte(text)) return WriteLine(log, text);
  Text masked(text);
  MaskControlBytes(masked);
  WriteLine(log, masked);
}

void ReportLine(FileNumber log, std::string_view text) {
  ShowLine(text);
  LogLine(log, text);
}

void CommitRecord(FileNumber log) {
  {
    ConcernedName concern(kLogFileName);
    PutLinesOnDisk(log);
  }
  CommitScreen();
}
