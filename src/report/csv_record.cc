/*
 * Turns judged files and repair commands into CSV rows of twelve columns: three that name the run
 * and nine for the event. Text passes two stages: conversion to UTF-8 with control characters made
 * visible, then quoting when the fields are joined. Opening the record sets the name and run
 * fields that later rows share, so it comes before them, and one record at a time is kept.
 * Committing is the last step; without a record the calls for rows and commit do nothing.
 */
#include "report/csv_record.h"

#include <cstdio>

#include "common/cp850.h"
#include "common/windows1252.h"
#include "platform/run_end/run_time_error.h"
#include "report/report_texts.h"

namespace report {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char32_t kControlPictures = 0x2400;
constexpr char32_t kDeletePicture = 0x2421;
constexpr char32_t kReplacement = 0xFFFD;

// The record's DOS name, which a failure names; and the first three fields
// of every row, the same for the whole run.
common::Text g_name;
// Already quoted and joined; sent through CsvField again, its commas would put the three fields
// into one.
std::string g_run_fields;

// The C1 controls, which only the code page's unused bytes give, have no
// pictures: some terminals would take them for the start of a command.
std::string ShowControls(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    // Unsigned, so that bytes from 0x80 up do not turn negative and pass for control bytes.
    const unsigned char c = utf8[i];
    if (c < 0x20) {
      // A tab, 9, becomes U+2409.
      common::cp850::AppendUtf8(out, kControlPictures + c);
    } else if (c == 0x7F) {
      common::cp850::AppendUtf8(out, kDeletePicture);
    } else if (c == 0xC2 && i + 1 < utf8.size() && (unsigned char)utf8[i + 1] < 0xA0) {
      // UTF-8 writes U+0080 to U+009F as C2 80 to C2 9F. From C2 A0, the no-break space, on, the
      // characters are printable and stay.
      common::cp850::AppendUtf8(out, kReplacement);
      // Skips the second byte of the pair, which would otherwise be left behind as invalid UTF-8.
      ++i;
    } else {
      out += char(c);
    }
  }
  return out;
}

std::string Stamp(int year, int month, int day, int hour, int minute, int second) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute,
                second);
  return text;
}

std::string ModeOf(const common::RunSettings& settings) {
  common::Text mode;
  auto add = [&](const common::Text& option) { mode += (mode.empty() ? "" : " ") + option; };
  if (settings.TestRun) add("/test");
  if (settings.NoKill) add("/nokill");
  if (!settings.MoveFolder.empty()) add("/move:" + settings.MoveFolder);
  return CsvDosText(mode.empty() ? common::Text(text::kCsvDeleting) : mode);
}

std::string DosField(std::string_view text) {
  return CsvDosText(text);
}

common::Text FateText(const StateFileRecord& record) {
  switch (record.fate) {
    case Fate::kKept:
      return common::Text(text::kCsvKept);
    case Fate::kDeleted:
      return common::Text(text::kCsvDeleted);
    case Fate::kMoved:
      return common::Text(text::kCsvMovedTo) + record.where;
    case Fate::kWouldBeDeleted:
      return common::Text(text::kCsvWouldBeDeleted);
    case Fate::kWouldBeMoved:
      return common::Text(text::kCsvWouldBeMovedTo) + record.where;
  }
  // Reached by a value outside the enum alone; a new Fate needs its own case above, or its column
  // stays empty.
  return common::Text();
}

void WriteRow(common::FileNumber csv, const std::vector<std::string>& fields) {
  run_end::ConcernedName concern(g_name);
  // The run fields go in as they are, and only the event's own fields are quoted here.
  files::WriteLine(csv, g_run_fields + "," + CsvRow(fields));
}

}  // namespace

std::string CsvField(std::string_view utf8) {
  std::string field;
  const char first = utf8.empty() ? '\0' : utf8.front();
  // The apostrophe is added before the test for quoting, so it ends up inside the quotes: =A("x")
  // becomes "'=A(""x"")".
  if (first == '=' || first == '+' || first == '-' || first == '@') field += '\'';
  field += utf8;
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (char c : field) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

std::string CsvRow(const std::vector<std::string>& fields) {
  std::string row;
  for (size_t i = 0; i < fields.size(); ++i) {
    // Goes by the index, not by whether the row is still empty: an empty first field must keep its
    // comma, as in ",a".
    if (i > 0) row += ',';
    row += CsvField(fields[i]);
  }
  return row;
}

std::string CsvDosText(std::string_view cp850) {
  // Controls are looked for after the conversion, because the same byte differs by code page: 0x81
  // is a letter in CP850 but unused in Windows-1252.
  return ShowControls(common::cp850::ToUtf8(cp850));
}

std::string CsvStoredPath(std::string_view bytes) {
  return ShowControls(common::windows1252::ToUtf8(bytes));
}

common::FileNumber OpenCsvRecord(const common::Text& name, const common::RunSettings& settings,
                                 const RoundedClock& started) {
  // Set before the file is opened, so that a failure to open it already names the record.
  g_name = name;
  run_end::ConcernedName concern(g_name);
  const common::FileNumber csv = files::OpenTextWriteAside(name);
  const auto& [date, time] = started;
  g_run_fields =
      CsvRow({Stamp(date.year, date.month, date.day, time.hour, time.minute, time.second),
              DosField(settings.ScanFolder), ModeOf(settings)});
  std::vector<std::string> titles;
  for (std::string_view title : text::kCsvColumns) titles.push_back(DosField(title));
  // The byte order mark stands before the first title, outside its field, as the first bytes of
  // the file.
  files::WriteLine(csv, std::string(kByteOrderMark) + CsvRow(titles));
  return csv;
}

void RecordStateFile(common::FileNumber csv, const common::ListingEntry& entry,
                     const common::Text& stored_path, const StateFileRecord& record) {
  if (csv == kNoRecord) return;
  const files::FileStamp& at = record.stamp;
  WriteRow(csv,
           {DosField(entry.LongName), DosField(entry.ShortName),
            DosField(text::kCsvVerdicts[size_t(record.verdict)]), CsvStoredPath(stored_path),
            DosField(FateText(record)), record.opened ? std::to_string(record.size) : std::string(),
            record.opened ? Stamp(at.year, at.month, at.day, at.hour, at.minute, at.second)
                          : std::string(),
            "", ""});
}

void RecordRepairCommand(common::FileNumber csv, const common::Text& entry,
                         const common::Text& command, const common::Text& finding) {
  if (csv == kNoRecord) return;
  // Fills the same nine columns as a state file: the repair text stands in the verdict's place and
  // the path list entry in the stored path's.
  WriteRow(csv, {"", "", DosField(text::kCsvRepair), CsvStoredPath(entry), "", "", "",
                 DosField(command), DosField(finding)});
}

void CommitCsvRecord(common::FileNumber csv) {
  if (csv == kNoRecord) return;
  run_end::ConcernedName concern(g_name);
  files::CommitTextFile(csv);
}

}  // namespace report
