#include "report/summary.h"

#include <array>
#include <string>
#include <string_view>

#include "report/report_channels.h"

namespace {

// The summary's rows in the order shown, one for each verdict.
struct SummaryRow {
  Verdict verdict;
  std::string_view label;
};
constexpr SummaryRow kSummaryRows[] = {
    {Verdict::kDefective, "Defekt:"},
    {Verdict::kOtherPath, "Pfad:"},
    {Verdict::kOk, "OK:"},
    {Verdict::kNoFile, "NoFile:"},
};

constexpr bool EachVerdictOnce() {
  std::array<int, kVerdictKinds> rows{};
  for (const SummaryRow& row : kSummaryRows) ++rows[size_t(row.verdict)];
  for (int count : rows)
    if (count != 1) return false;
  return true;
}
static_assert(EachVerdictOnce(), "every verdict has one row in the summary");

Text CountLine(std::string_view label, int64_t count) {
  return Text(label) + NumberField(count) + " Dateien.";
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
  for (const SummaryRow& row : kSummaryRows) ShowLine(CountLine(row.label, counts[row.verdict]));
  ShowLine(CountLine("Zusammen", counts.Total()));

  LogLine(log, "");
  LogLine(log, "Zusammenfassung:");
  LogLine(log, "");
  for (const SummaryRow& row : kSummaryRows)
    LogLine(log, CountLine(row.label, counts[row.verdict]));
  LogLine(log, "");
  LogLine(log, CountLine("Zusammen", counts.Total()));
}
