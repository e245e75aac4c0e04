#include "listing/listing_reader.h"

#include <string_view>

#include "platform/files/file_deletion.h"
#include "platform/files/file_table.h"
#include "platform/run_end/run_time_error.h"
#include "platform/shell/command_shell.h"
#include "platform/shell/dir_columns.h"
#include "platform/shell/shell_texts.h"

namespace {

// The listing is read by the texts and the columns that wrote it.
constexpr std::string_view kMarker = shell_text::kDirectoryOf;

}  // namespace

Text ReadStartDirectory(FileNumber work_file) {
  // Runs into error 62 when no line holds the marker.
  for (;;) {
    Text line = ReadLine(work_file);
    size_t found = InStr(line, kMarker);
    if (found > 0) return Mid(line, found + kMarker.size());
  }
}

void FindStartDirectory(RunSettings& settings) {
  CommandShell("dir >" + kWorkFile);
  FileNumber work_file = OpenTextRead(kWorkFile);
  Text directory = ReadStartDirectory(work_file);
  settings.StartDrive = Left(directory, 2);
  settings.StartDirectory = InStr(directory, " ") > 0 ? "\"" + directory + "\"" : directory;
  // Only the work file that was read goes, whatever the name leads to now.
  const FileIdentity written = IdentityOf(work_file);
  CloseFile(work_file);
  DeleteWrittenFile(kWorkFile, written);
  // The listing shows host names as they are, "cd" trims trailing dots and
  // blanks: a start directory that does not lead back here would have the
  // run return elsewhere and delete the work file found there.
  if (!LeadsToCurrentFolder(settings.StartDirectory))
    RaiseRunTimeError(RunTimeErrorNumber::kPathNotFound);
}

FileNumber ListScanFolder(const Text& scan_folder) {
  // The check opens the files of this listing, one after another.
  CommandShell("dir \"" + scan_folder + "\"*.dat >" + kWorkFile, ListingReader::kTheCheck);
  return OpenTextRead(kWorkFileUpper);
}

void NextListingLine(FileNumber listing, Text& line) {
  ReadLine(listing, line);
}

bool ListingAtEnd(FileNumber listing) {
  return AtEndOfData(listing);
}

std::optional<ListingEntry> ParseListingEntry(const Text& line) {
  ListingEntry entry;
  if (!ParseListingEntry(line, entry)) return std::nullopt;
  return entry;
}

bool ParseListingEntry(const Text& line, ListingEntry& entry) {
  // The columns as Mid and Left give them, read in place.
  if (!IsCheckedFileLine(line)) return false;
  entry.ShortName.assign(dir_columns::NameOf(line)).append(".").append(kCheckedExtension);
  entry.LongName.assign(dir_columns::LongNameOf(line));
  return true;
}

void CloseListing(FileNumber& listing) {
  CloseFile(listing);
  listing = 0;
}
