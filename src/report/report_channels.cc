#include "report/report_channels.h"

#include "platform/console.h"
#include "platform/files/file_services.h"
#include "platform/run_end.h"

void ShowLine(std::string_view text) {
  BreakCheck();
  WriteScreenLine(text);
  CheckScreen();
}

void LogLine(const RunState& run, std::string_view text) {
  WriteLine(run.LogFile, text);
}

void ReportLine(const RunState& run, std::string_view text) {
  ShowLine(text);
  LogLine(run, text);
}

void CommitRecord(const RunState& run) {
  WritePendingLines(run.LogFile);
  CommitScreen();
}
