#include "report/summary.h"

#include <string>

#include "report/report_channels.h"

namespace {

Text CountLine(std::string_view label, int64_t count) {
  return Text(label) + NumberField(count) + " Dateien.";
}

int64_t Total(const RunState& run) {
  return run.DefectiveCount + run.OtherPathCount + run.OkCount + run.NoFileCount;
}

}  // namespace

Text NumberField(int64_t number) {
  Text digits = std::to_string(number);
  if (number < 0) return digits + " ";
  return " " + digits + " ";
}

void ShowPathList(const RunState& run) {
  ShowLine("");
  ShowLine("Pfade:");
  for (int i = 1; i <= run.PathCount; ++i) ShowLine(run.PathList[size_t(i)]);
}

void ReportSummary(const RunState& run) {
  ShowLine("");
  ShowLine("Zusammenfassung:");
  ShowLine(CountLine("Defekt:", run.DefectiveCount));
  ShowLine(CountLine("Pfad:", run.OtherPathCount));
  ShowLine(CountLine("OK:", run.OkCount));
  ShowLine(CountLine("NoFile:", run.NoFileCount));
  ShowLine(CountLine("Zusammen", Total(run)));

  LogLine(run, "");
  LogLine(run, "Zusammenfassung:");
  LogLine(run, "");
  LogLine(run, CountLine("Defekt:", run.DefectiveCount));
  LogLine(run, CountLine("Pfad:", run.OtherPathCount));
  LogLine(run, CountLine("OK:", run.OkCount));
  LogLine(run, CountLine("NoFile:", run.NoFileCount));
  LogLine(run, "");
  LogLine(run, CountLine("Zusammen", Total(run)));
}
