#include "listing/listing_reader.h"

#include <string_view>

#include "platform/files/file_deletion.h"
#include "platform/files/file_table.h"
#include "platform/run_end/run_time_error.h"
#include "platform/shell/command_shell.h"
#include "platform/shell/dir_columns.h"
#include "platform/shell/shell_texts.h"

namespace listing {

namespace {

// The listing is read by the texts and the columns that wrote it.
constexpr std::string_view kMarker = shell::text::kDirectoryOf;

}  // namespace

common::Text ReadStartDirectory(common::FileNumber work_file) {
  // Runs into error 62 when no line holds the marker.
  for (;;) {
    common::Text line = files::ReadLine(work_file);
    size_t found = common::InStr(line, kMarker);
    if (found > 0) return common::Mid(line, found + kMarker.size());
  }
}

void FindStartDirectory(common::RunSettings& settings) {
  shell::CommandShell("dir >" + kWorkFile);
  common::FileNumber work_file = files::OpenTextRead(kWorkFile);
  common::Text directory = ReadStartDirectory(work_file);
  settings.StartDrive = common::Left(directory, 2);
  settings.StartDirectory = common::InStr(directory, " ") > 0 ? "\"" + directory + "\"" : directory;
  // Only the work file that was read goes, whatever the name leads to now.
  const files::FileIdentity written = files::IdentityOf(work_file);
  files::CloseFile(work_file);
  files::DeleteWrittenFile(kWorkFile, written);
  // The listing shows host names as they are, "cd" trims trailing dots and
  // blanks: a start directory that does not lead back here would have the
  // run return elsewhere and delete the work file found there.
  if (!shell::LeadsToCurrentFolder(settings.StartDirectory))
    run_end::RaiseRunTimeError(run_end::RunTimeErrorNumber::kPathNotFound);
}

common::FileNumber ListScanFolder(const common::Text& scan_folder) {
  // The check opens the files of this listing, one after another.
  shell::CommandShell("dir \"" + scan_folder + "\"*.dat >" + kWorkFile,
                      shell::ListingReader::kTheCheck);
  return files::OpenTextRead(kWorkFileUpper);
}

void NextListingLine(common::FileNumber listing, common::Text& line) {
  files::ReadLine(listing, line);
}

bool ListingAtEnd(common::FileNumber listing) {
  return files::AtEndOfData(listing);
}

std::optional<common::ListingEntry> ParseListingEntry(const common::Text& line) {
  common::ListingEntry entry;
  if (!ParseListingEntry(line, entry)) return std::nullopt;
  return entry;
}

bool ParseListingEntry(const common::Text& line, common::ListingEntry& entry) {
  // The columns as Mid and Left give them, read in place.
  if (!shell::IsCheckedFileLine(line)) return false;
  entry.ShortName.assign(shell::dir_columns::NameOf(line))
      .append(".")
      .append(shell::kCheckedExtension);
  entry.LongName.assign(shell::dir_columns::LongNameOf(line));
  return true;
}

void CloseListing(common::FileNumber& listing) {
  files::CloseFile(listing);
  listing = 0;
}

}  // namespace listing
