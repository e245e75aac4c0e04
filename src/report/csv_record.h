// The record a run keeps with /csv:<file>: one row for each state file
// judged and one for each command of the path repair, in UTF-8 as RFC 4180
// has it (a header row, commas, CR LF), after a byte order mark, by which a
// spreadsheet knows the file for UTF-8. It is written aside and takes its
// name only at the end of a run that got there: an interrupted or failed
// run leaves what had the name as it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/listing_entry.h"
#include "common/run_state.h"
#include "platform/files/file_table.h"
#include "platform/files/random_files.h"
#include "report/log_file.h"

namespace report {

// The record of a run without /csv:.
inline constexpr common::FileNumber kNoRecord = 0;

// One field: in double quotes, each quote doubled, when it holds a comma, a
// quote, CR or LF. A text that a spreadsheet would take for a formula (its
// first character =, +, - or @) gets an apostrophe before it.
std::string CsvField(std::string_view utf8);
// The fields, each as CsvField makes it, joined by commas.
std::string CsvRow(const std::vector<std::string>& fields);
// A DOS text (CP850) and a stored path's bytes (Windows-1252, the code page
// of the programs that wrote them) as the record shows them: each byte one
// character, control bytes (below 32, and 127) as their pictures (U+2400 to
// U+241F, U+2421) and the code page's unused bytes, C1 controls, as U+FFFD,
// so that no byte of a stranger's file breaks a row or steers a terminal
// the file is shown on.
std::string CsvDosText(std::string_view cp850);
std::string CsvStoredPath(std::string_view bytes);

// Makes the record aside of the DOS name `name` (relative to the current
// drive and directory, checked as the log is), with its header row. Each
// row names the run by its start `started` (the moment the log's header
// names), its scan folder and its options.
common::FileNumber OpenCsvRecord(const common::Text& name, const common::RunSettings& settings,
                                 const RoundedClock& started);

// What became of a state file; with kMoved the DOS name it got, with
// kWouldBeMoved the folder it would go to (`where`).
enum class Fate { kKept, kDeleted, kMoved, kWouldBeDeleted, kWouldBeMoved };
struct StateFileRecord {
  common::Verdict verdict = common::Verdict::kNoFile;
  Fate fate = Fate::kKept;
  common::Text where;
  // The file's size and time, when a file was opened for it.
  bool opened = false;
  int64_t size = 0;
  files::FileStamp stamp;
};
// `stored_path`: the trailer's path, empty without one.
void RecordStateFile(common::FileNumber csv, const common::ListingEntry& entry,
                     const common::Text& stored_path, const StateFileRecord& record);
// A command the repair of the path list entry `entry` ran (or, in a test
// run, would run), and what it found afterwards.
void RecordRepairCommand(common::FileNumber csv, const common::Text& entry,
                         const common::Text& command, const common::Text& finding);
// Gives the record its name, replacing what had it (a link, a pipe, one
// name of a file with others: only the name).
void CommitCsvRecord(common::FileNumber csv);

}  // namespace report
