#include "app/run_sequence.h"

#include "app/verdict_actions.h"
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

namespace {

// The command lines around each listed file, made once for the folders they
// name rather than once per file.
struct EntryCommands {
  Text folder_drive, scan_folder, start_drive, start_directory;
  Text enter_drive, enter_folder, leave_drive, leave_folder;
};

const EntryCommands& EntryCommandsOf(const RunState& run) {
  static EntryCommands made;
  const RunSettings& settings = run.Settings;
  if (made.enter_folder.empty() || made.folder_drive != settings.FolderDrive ||
      made.scan_folder != settings.ScanFolder || made.start_drive != settings.StartDrive ||
      made.start_directory != settings.StartDirectory) {
    made = {settings.FolderDrive,
            settings.ScanFolder,
            settings.StartDrive,
            settings.StartDirectory,
            settings.FolderDrive + " >nul",
            "cd " + settings.ScanFolder + " >nul",
            settings.StartDrive + " >nul",
            "cd " + settings.StartDirectory + " >nul"};
  }
  return made;
}

}  // namespace

void CheckListedFile(RunState& run, const ListingEntry& entry) {
  const EntryCommands& commands = EntryCommandsOf(run);
  if (!run.Settings.FolderDrive.empty()) CommandShell(commands.enter_drive);
  CommandShell(commands.enter_folder);
  // A file gone since the listing opens as an empty file and is not created.
  run.DownloadStateFile = OpenRandom(entry.ShortName);
  const TrailerReading reading = ReadTrailer(run.DownloadStateFile, run.Settings.ScanFolder);
  CarryOutVerdict(run, ClassifyStateFile(reading, entry, run.Settings.ScanFolder), reading, entry);
  CloseFile(run.DownloadStateFile);
  run.DownloadStateFile = 0;
  CommandShell(commands.leave_drive);
  CommandShell(commands.leave_folder);
}

void RunSequence(RunState& run) {
  // Before the first command, which already writes the work file.
  LockStartDirectory();
  run.Paths.Seed(run.Settings.ScanFolder);
  FindStartDirectory(run.Settings);
  run.ListingFile = ListScanFolder(run.Settings.ScanFolder);
  run.LogFile = OpenLog();

  // Each file is entered from the folders the listing was made from: a
  // scan folder relative to its drive's current folder ("E:KAZAA\") would
  // otherwise lead one folder deeper with every file.
  const CurrentFolders listed_from = TakeCurrentFolders();
  // The first line is read before any end test.
  do {
    BreakCheck();
    Text line = NextListingLine(run.ListingFile);
    if (std::optional<ListingEntry> entry = ParseListingEntry(line)) {
      CheckListedFile(run, *entry);
      PutBackCurrentFolders(listed_from);
    }
  } while (!ListingAtEnd(run.ListingFile));
  CloseListing(run.ListingFile);

  ShowPathList(run.Paths);
  RepairPaths(run.Paths);
  CommandShell(run.Settings.StartDrive);
  CommandShell("cd " + run.Settings.StartDirectory);
  ReportSummary(run.Counts, run.LogFile);
  // A run whose output reached no one does not end as if it had.
  CommitRecord(run.LogFile);
  CloseAllFiles();
  run.LogFile = 0;
  // Found only when the return to the start directory worked.
  DeleteFile(kWorkFileUpper);
}
