#include "app/run_sequence.h"

#include "listing/listing_reader.h"
#include "platform/dos_world.h"
#include "platform/files/file_services.h"
#include "platform/run_end.h"
#include "platform/run_lock.h"
#include "platform/shell/command_shell.h"
#include "report/log_file.h"
#include "report/path_repair.h"
#include "report/report_channels.h"
#include "report/summary.h"
#include "statefile/classification.h"
#include "statefile/trailer_reader.h"

EntryCommands MakeEntryCommands(const RunState& run) {
  return {run.FolderDrive.empty() ? Text() : run.FolderDrive + " >nul",
          "cd " + run.ScanFolder + " >nul", run.StartDrive + " >nul",
          "cd " + run.StartDirectory + " >nul"};
}

void CheckListedFile(RunState& run, const ListingEntry& entry, const EntryCommands& commands) {
  if (!commands.enter_drive.empty()) CommandShell(commands.enter_drive);
  CommandShell(commands.enter_folder);
  // A file gone since the listing opens as an empty file and is not created.
  run.DownloadStateFile = OpenRandom(entry.ShortName);
  TrailerReading reading = ReadTrailer(run.DownloadStateFile, run.ScanFolder);
  ClassifyStateFile(run, reading, entry);
  CloseFile(run.DownloadStateFile);
  run.DownloadStateFile = 0;
  CommandShell(commands.leave_drive);
  CommandShell(commands.leave_folder);
}

void RunSequence(RunState& run) {
  // Before the first command, which already writes the work file.
  LockStartDirectory();
  run.PathCount = 1;
  run.PathList[1] = run.ScanFolder;
  FindStartDirectory(run);
  ListScanFolder(run);
  OpenLog(run);

  // Each file is entered from the folders the listing was made from: a
  // scan folder relative to its drive's current folder ("E:KAZAA\") would
  // otherwise lead one folder deeper with every file.
  const CurrentFolders listed_from = TakeCurrentFolders();
  const EntryCommands commands = MakeEntryCommands(run);
  // The first line is read before any end test.
  do {
    BreakCheck();
    Text line = NextListingLine(run);
    if (std::optional<ListingEntry> entry = ParseListingEntry(line)) {
      CheckListedFile(run, *entry, commands);
      PutBackCurrentFolders(listed_from);
    }
  } while (!ListingAtEnd(run));
  CloseListing(run);

  ShowPathList(run);
  RepairPaths(run);
  CommandShell(run.StartDrive);
  CommandShell("cd " + run.StartDirectory);
  ReportSummary(run);
  // A run whose output reached no one does not end as if it had.
  CommitRecord(run);
  CloseAllFiles();
  run.LogFile = 0;
  // Found only when the return to the start directory worked.
  DeleteFile("DATWACHT.DUM");
}
