#include "app/run_sequence.h"

#include "listing/listing_reader.h"
#include "platform/files/file_services.h"
#include "platform/run_end.h"
#include "platform/shell/command_shell.h"
#include "report/log_file.h"
#include "report/path_repair.h"
#include "report/summary.h"
#include "statefile/classification.h"
#include "statefile/trailer_reader.h"

void CheckListedFile(RunState& run, const ListingEntry& entry) {
  if (!run.FolderDrive.empty()) CommandShell(run.FolderDrive + " >nul");
  CommandShell("cd " + run.ScanFolder + " >nul");
  // A file gone since the listing opens as an empty file and is not created.
  run.DownloadStateFile = OpenRandom(entry.ShortName);
  TrailerReading reading = ReadTrailer(run.DownloadStateFile, run.ScanFolder);
  ClassifyStateFile(run, reading, entry);
  CloseFile(run.DownloadStateFile);
  run.DownloadStateFile = 0;
  CommandShell(run.StartDrive + " >nul");
  CommandShell("cd " + run.StartDirectory + " >nul");
}

void RunSequence(RunState& run) {
  run.PathCount = 1;
  run.PathList[1] = run.ScanFolder;
  FindStartDirectory(run);
  ListScanFolder(run);
  OpenLog(run);

  // The first line is read before any end test.
  do {
    BreakCheck();
    Text line = NextListingLine(run);
    if (std::optional<ListingEntry> entry = ParseListingEntry(line)) CheckListedFile(run, *entry);
  } while (!ListingAtEnd(run));
  CloseListing(run);

  ShowPathList(run);
  RepairPaths(run);
  CommandShell(run.StartDrive);
  CommandShell("cd " + run.StartDirectory);
  ReportSummary(run);
  CloseAllFiles();
  run.LogFile = 0;
  // Found only when the return to the start directory worked.
  DeleteFile("DATWACHT.DUM");
}
