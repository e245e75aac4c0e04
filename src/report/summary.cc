/*
 * Turns the verdict counts into text lines and writes them to the screen and the log, both through
 * the same line builder, so labels and numbers agree in the two places.
 */
#include "report/summary.h"

#include <string>
#include <string_view>

#include "report/report_channels.h"
#include "report/report_texts.h"

namespace report {

namespace {

// The label needs no blank of its own: the field's sign position supplies it, as in "Defekt:" and
// 2 giving "Defekt: 2  Dateien."
common::Text CountLine(std::string_view label, int64_t count) {
  return common::Text(label) + NumberField(count) + common::Text(text::kFiles);
}

}  // namespace

common::Text NumberField(int64_t number) {
  common::Text digits = std::to_string(number);
  // The minus from to_string already fills the sign position.
  if (number < 0) return digits + " ";
  return " " + digits + " ";
}

void ShowPathList(const common::PathList& paths) {
  ShowLine("");
  ShowLine(text::kPathList);
  for (const common::Text& entry : paths.Entries()) ShowLine(entry);
}

void ReportSummary(const common::VerdictCounts& counts, common::FileNumber log) {
  ShowLine("");
  ShowLine(text::kSummary);
  for (const text::SummaryRow& row : text::kSummaryRows)
    ShowLine(CountLine(row.label, counts[row.verdict]));
  ShowLine(CountLine(text::kTotal, counts.Total()));

  LogLine(log, "");
  LogLine(log, text::kSummary);
  LogLine(log, "");
  for (const text::SummaryRow& row : text::kSummaryRows)
    LogLine(log, CountLine(row.label, counts[row.verdict]));
  LogLine(log, "");
  LogLine(log, CountLine(text::kTotal, counts.Total()));
}

}  // namespace report
