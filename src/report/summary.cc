#include "report/summary.h"

#include <string>

#include "report/report_channels.h"

namespace {

Text CountLine(std::string_view label, int64_t count) {
  return Text(label) + NumberField(count) + " Dateien.";
}

int64_t Total(const VerdictCounts& counts) {
  return counts.DefectiveCount + counts.OtherPathCount + counts.OkCount + counts.NoFileCount;
}

}  // namespace

Text NumberField(int64_t number) {
  Text digits = std::to_string(number);
  if (number < 0) return digits + " ";
  return " " + digits + " ";
}

void ShowPathList(const PathList& paths) {
  ShowLine("");
  ShowLine("Pfade:");
  for (const Text& entry : paths.Entries()) ShowLine(entry);
}

void ReportSummary(const VerdictCounts& counts, FileNumber log) {
  ShowLine("");
  ShowLine("Zusammenfassung:");
  ShowLine(CountLine("Defekt:", counts.DefectiveCount));
  ShowLine(CountLine("Pfad:", counts.OtherPathCount));
  ShowLine(CountLine("OK:", counts.OkCount));
  ShowLine(CountLine("NoFile:", counts.NoFileCount));
  ShowLine(CountLine("Zusammen", Total(counts)));

  LogLine(log, "");
  LogLine(log, "Zusammenfassung:");
  LogLine(log, "");
  LogLine(log, CountLine("Defekt:", counts.DefectiveCount));
  LogLine(log, CountLine("Pfad:", counts.OtherPathCount));
  LogLine(log, CountLine("OK:", counts.OkCount));
  LogLine(log, CountLine("NoFile:", counts.NoFileCount));
  LogLine(log, "");
  LogLine(log, CountLine("Zusammen", Total(counts)));
}
