/*
 * Verdict counts become report lines by walking one table of rows, so the screen and the log share
 * labels and order and differ only in their empty lines. The screen part is finished before the
 * log part starts, and with kNoLog the log part writes nothing.
 */
#include "report/summary.h"

#include <string>
#include <string_view>

#include "report/report_channels.h"
#include "report/report_texts.h"

namespace {

// kFiles begins with a blank of its own, so a count of 14 gives "OK: 14  Dateien." with two
// blanks.
Text CountLine(std::string_view label, int64_t count) {
  return Text(label) + NumberField(count) + Text(report_text::kFiles);
}

}  // namespace

Text NumberField(int64_t number) {
  Text digits = std::to_string(number);
  // The minus sign takes the place of the leading blank: "-5 ".
  if (number < 0) return digits + " ";
  return " " + digits + " ";
}

void ShowPathList(const PathList& paths) {
  ShowLine("");
  ShowLine(report_text::kPathList);
  for (const Text& entry : paths.Entries()) ShowLine(entry);
}

void ReportSummary(const VerdictCounts& counts, FileNumber log) {
  ShowLine("");
  ShowLine(report_text::kSummary);
  for (const report_text::SummaryRow& row : report_text::kSummaryRows)
    ShowLine(CountLine(row.label, counts[row.verdict]));
  ShowLine(CountLine(report_text::kTotal, counts.Total()));

  LogLine(log, "");
  LogLine(log, report_text::kSummary);
  LogLine(log, "");
  for (const report_text::SummaryRow& row : report_text::kSummaryRows)
    LogLine(log, CountLine(row.label, counts[row.verdict]));
  LogLine(log, "");
  LogLine(log, CountLine(report_text::kTotal, counts.Total()));
}
