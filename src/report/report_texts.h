// Every text of the check's report on the screen and in the log, in German
// as the program has always worded it; the verdict lines' own labels are the
// judgement's (statefile/statefile_texts.h). A wording is corrected here
// and nowhere else.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>

#include "common/cp850.h"
#include "common/verdict.h"

namespace report::text {

using common::operator""_cp850;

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
  common::Verdict verdict;
  std::string_view label;
};
inline constexpr SummaryRow kSummaryRows[] = {
    {common::Verdict::kDefective, "Defekt:"},
    {common::Verdict::kOtherPath, "Pfad:"},
    {common::Verdict::kOk, "OK:"},
    {common::Verdict::kNoFile, "NoFile:"},
};

constexpr bool EachVerdictOnce() {
  std::array<int, common::kVerdictKinds> rows{};
  for (const SummaryRow& row : kSummaryRows) ++rows[size_t(row.verdict)];
  for (int count : rows)
    if (count != 1) return false;
  return true;
}
static_assert(EachVerdictOnce(), "every verdict has one row in the summary");

// The record of /csv:, written in UTF-8 from these CP850 texts: its
// header row, one title for each column in the order of the rows.
inline constexpr std::string_view kCsvColumns[] = {
    "Startzeit",
    "Ordner",
    "Modus",
    "Langer Name",
    "Kurzer Name",
    "Ergebnis",
    "Gespeicherter Pfad"_cp850,
    "Verbleib",
    "Größe"_cp850,
    "Dateizeit",
    "Befehl",
    "Befund",
};
// The mode of a run that deletes: given none of the options.
inline constexpr std::string_view kCsvDeleting = "löschen"_cp850;
// Each verdict's word, in the order of Verdict, and a repair command's.
inline constexpr std::string_view kCsvVerdicts[] = {"OK", "DEFEKT", "PFAD", "NOFILE"};
static_assert(std::size(kCsvVerdicts) == common::kVerdictKinds, "one word for each verdict");
inline constexpr std::string_view kCsvRepair = "REPARATUR";
// What became of a file; kCsvMovedTo and kCsvWouldBeMovedTo before where.
inline constexpr std::string_view kCsvKept = "behalten";
inline constexpr std::string_view kCsvDeleted = "gelöscht"_cp850;
inline constexpr std::string_view kCsvMovedTo = "verschoben nach ";
inline constexpr std::string_view kCsvWouldBeDeleted = "würde gelöscht"_cp850;
inline constexpr std::string_view kCsvWouldBeMovedTo = "würde verschoben nach "_cp850;
// What a repair command found afterwards. A drive letter: kCsvDrive, the
// letter, and kCsvNoDrive, or kCsvPointsTo or kCsvPointsElsewhere and the
// repair drive's root. A folder: kCsvFolder, the folder, kCsvFolderThere or
// kCsvFolderMissing. The current drive and folder after a switch or a cd.
inline constexpr std::string_view kCsvDrive = "Laufwerk ";
inline constexpr std::string_view kCsvNoDrive = " gibt es nicht";
inline constexpr std::string_view kCsvPointsTo = " zeigt auf ";
inline constexpr std::string_view kCsvPointsElsewhere = " zeigt nicht auf ";
inline constexpr std::string_view kCsvFolder = "Ordner ";
inline constexpr std::string_view kCsvFolderThere = " gibt es";
inline constexpr std::string_view kCsvFolderMissing = " gibt es nicht";
inline constexpr std::string_view kCsvCurrentDrive = "aktuelles Laufwerk ";
inline constexpr std::string_view kCsvCurrentFolder = "aktueller Ordner ";
// A test run's repair runs no command.
inline constexpr std::string_view kCsvNotRun = "nicht ausgeführt (Testlauf)"_cp850;

}  // namespace report::text
