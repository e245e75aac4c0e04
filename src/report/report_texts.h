// Every text of the check's report on the screen and in the log, in German
// as the program has always worded it; the verdict lines' own labels are the
// judgement's (statefile/statefile_texts.h). A wording is corrected here
// and nowhere else.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "common/verdict.h"

namespace report_text {

// The log's first line: kLogHeader, the version, kOnDate, the date, kAtTime
// and the time.
inline constexpr std::string_view kLogHeader = "Logfile DATWACHT ";
inline constexpr std::string_view kOnDate = " am ";
inline constexpr std::string_view kAtTime = " um ";

inline constexpr std::string_view kPathList = "Pfade:";
// Before each command line a test run's repair would give.
inline constexpr std::string_view kTestRunLine = "TEST:   ";

inline constexpr std::string_view kSummary = "Zusammenfassung:";
// A count line: its label, the number as a field, kFiles.
inline constexpr std::string_view kFiles = " Dateien.";
inline constexpr std::string_view kTotal = "Zusammen";

// The summary's rows in the order shown, one for each verdict.
struct SummaryRow {
  Verdict verdict;
  std::string_view label;
};
inline constexpr SummaryRow kSummaryRows[] = {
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

}  // namespace report_text
