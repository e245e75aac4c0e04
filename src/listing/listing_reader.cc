#include "listing/listing_reader.h"

#include <algorithm>
#include <string_view>

#include "platform/files/file_deletion.h"
#include "platform/files/file_table.h"
#include "platform/read_ahead/read_ahead.h"
#include "platform/run_end/run_time_error.h"
#include "platform/shell/command_shell.h"
#include "platform/shell/shell_texts.h"

namespace {

// The listing is read by the texts that wrote it.
constexpr std::string_view kMarker = shell_text::kDirectoryOf;
constexpr std::string_view kFolderMark = shell_text::kFolderMark;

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
  ReadAheadNextListing();
  CommandShell("dir \"" + scan_folder + "\"*.dat >" + kWorkFile);
  return OpenTextRead(kWorkFileUpper);
}

Text NextListingLine(FileNumber listing) {
  return ReadLine(listing);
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
  const std::string_view view = line;
  auto from_column = [&](size_t column) { return view.substr(std::min(column - 1, view.size())); };
  if (view.find(kFolderMark) != std::string_view::npos || from_column(10).substr(0, 3) != "DAT")
    return false;
  std::string_view name = view.substr(0, 8);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  entry.ShortName.assign(name).append(".DAT");
  entry.LongName.assign(from_column(45));
  return true;
}

void CloseListing(FileNumber& listing) {
  CloseFile(listing);
  listing = 0;
}
