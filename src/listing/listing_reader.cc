#include "listing/listing_reader.h"

#include "platform/files/file_services.h"
#include "platform/run_end.h"
#include "platform/shell/command_shell.h"

namespace {

constexpr std::string_view kMarker = "Verzeichnis von ";

}  // namespace

Text ReadStartDirectory(FileNumber work_file) {
  // Runs into error 62 when no line holds the marker.
  for (;;) {
    Text line = ReadLine(work_file);
    size_t found = InStr(line, kMarker);
    if (found > 0) return Mid(line, found + kMarker.size());
  }
}

void FindStartDirectory(RunState& run) {
  CommandShell("dir >datwacht.dum");
  FileNumber work_file = OpenTextRead("datwacht.dum");
  Text directory = ReadStartDirectory(work_file);
  run.StartDrive = Left(directory, 2);
  run.StartDirectory = InStr(directory, " ") > 0 ? "\"" + directory + "\"" : directory;
  CloseFile(work_file);
  DeleteFile("datwacht.dum");
  // The listing shows host names as they are, "cd" trims trailing dots and
  // blanks: a start directory that does not lead back here would have the
  // run return elsewhere and delete the work file found there.
  if (!LeadsToCurrentFolder(run.StartDirectory))
    RaiseRunTimeError(RunTimeErrorNumber::kPathNotFound);
}

void ListScanFolder(RunState& run) {
  CommandShell("dir \"" + run.ScanFolder + "\"*.dat >datwacht.dum");
  run.ListingFile = OpenTextRead("DATWACHT.DUM");
}

Text NextListingLine(const RunState& run) {
  return ReadLine(run.ListingFile);
}

bool ListingAtEnd(const RunState& run) {
  return AtEndOfData(run.ListingFile);
}

std::optional<ListingEntry> ParseListingEntry(const Text& line) {
  if (InStr(line, "<DIR>") > 0 || Mid(line, 10, 3) != "DAT") return std::nullopt;
  Text name = Left(line, 8);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return ListingEntry{name + ".DAT", Mid(line, 45)};
}

void CloseListing(RunState& run) {
  CloseFile(run.ListingFile);
  run.ListingFile = 0;
}
