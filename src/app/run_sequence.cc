#include "app/run_sequence.h"

#include <optional>

#include "app/app_texts.h"
#include "app/command_interface.h"
#include "app/drive_bounds.h"
#include "app/start_up.h"
#include "app/verdict_actions.h"
#include "listing/listing_reader.h"
#include "platform/files/file_deletion.h"
#include "platform/files/file_table.h"
#include "platform/files/random_files.h"
#include "platform/run_end/break_flag.h"
#include "platform/run_end/run_time_error.h"
#include "platform/shell/command_shell.h"
#include "platform/world/console.h"
#include "platform/world/dos_world.h"
#include "platform/world/run_lock.h"
#include "report/csv_record.h"
#include "report/log_file.h"
#include "report/path_repair.h"
#include "report/report_channels.h"
#include "report/summary.h"
#include "statefile/classification.h"
#include "statefile/trailer_reader.h"

namespace app {

namespace {

// A failure in `step` names the work file.
auto ReadWorkFile(const auto& step) {
  run_end::ConcernedName work_file(listing::kWorkFile);
  return step();
}

}  // namespace

EntryCommands MakeEntryCommands(const common::RunSettings& settings) {
  // Quoted as the start directory is, when a blank would split it.
  const common::Text& folder = settings.ScanFolder;
  return {settings.FolderDrive.empty() ? common::Text() : settings.FolderDrive + " >nul",
          common::InStr(folder, " ") > 0 ? "cd \"" + folder + "\" >nul" : "cd " + folder + " >nul",
          settings.StartDrive + " >nul", "cd " + settings.StartDirectory + " >nul"};
}

void CheckListedFile(common::RunState& run, const common::ListingEntry& entry,
                     const EntryCommands& commands, FileCheckRoom& room) {
  if (!commands.enter_drive.empty()) shell::CommandShell(commands.enter_drive);
  shell::CommandShell(commands.enter_folder);
  // A "cd" that failed or went elsewhere ("E:\A|B\" is a pipe to it) would
  // have the file opened, judged and deleted in a folder never listed.
  if (!shell::InListedFolder())
    run_end::RaiseRunTimeError(run_end::RunTimeErrorNumber::kPathNotFound);
  common::Text& dos_name = room.dos_name;
  dos_name.assign(run.Settings.ScanFolder).append(entry.LongName);
  statefile::TrailerReading& reading = room.reading;
  statefile::Classification& judged = room.judged;
  {
    run_end::ConcernedName state_file(dos_name, true);
    // A file gone since the listing opens as an empty file and is not created.
    run.DownloadStateFile = files::OpenRandom(entry.ShortName);
    statefile::ReadTrailer(run.DownloadStateFile, run.Settings.ScanFolder, reading);
  }
  // Another name of a file that is to go reads as it will read once it went.
  if (HoldsDeletionOf(files::IdentityOf(run.DownloadStateFile))) {
    files::CloseFile(run.DownloadStateFile);
    run.DownloadStateFile = 0;
    CarryOutHeldVerdicts(run);
    run_end::ConcernedName state_file(dos_name, true);
    run.DownloadStateFile = files::OpenRandomAgain(entry.ShortName);
    statefile::ReadTrailer(run.DownloadStateFile, run.Settings.ScanFolder, reading);
  }
  statefile::ClassifyStateFile(reading, entry, run.Settings.ScanFolder, judged);
  // What was read ahead is a little older than the turn: a file that is to
  // go is judged again on what it holds now.
  if (run.Settings.DeleteMode && judged.verdict == common::Verdict::kDefective &&
      files::WasReadAhead(run.DownloadStateFile)) {
    files::CloseFile(run.DownloadStateFile);
    run.DownloadStateFile = 0;
    {
      run_end::ConcernedName state_file(dos_name, true);
      run.DownloadStateFile = files::OpenRandomAgain(entry.ShortName);
      statefile::ReadTrailer(run.DownloadStateFile, run.Settings.ScanFolder, reading);
    }
    statefile::ClassifyStateFile(reading, entry, run.Settings.ScanFolder, judged);
  }
  CarryOutVerdict(run, judged, reading, entry, room.record);
  files::CloseFile(run.DownloadStateFile);
  run.DownloadStateFile = 0;
  shell::CommandShell(commands.leave_drive);
  shell::CommandShell(commands.leave_folder);
}

namespace {

// What the command line named is checked before anything changes.
void CheckTheNamedFolders(common::RunSettings& settings) {
  ReachHostFolder(settings);
  RequireMoveFolderOnItsDrive(settings);
  CheckMoveFolder(settings);
  RequireScanFolderOnItsDrive(settings);
  CheckCsvFile(settings);
}

// Checks each file the listing names, in its order; gives the identity of
// the work file that was read.
files::FileIdentity CheckEveryListedFile(common::RunState& run) {
  // Each file is entered from the folders the listing was made from: a
  // scan folder relative to its drive's current folder ("E:KAZAA\") would
  // otherwise lead one folder deeper with every file.
  const world::CurrentFolders listed_from = world::TakeCurrentFolders();
  const EntryCommands commands = MakeEntryCommands(run.Settings);
  // The first line is read before any end test. One line, one entry and one
  // room for the run: a folder of 100,000 files costs no allocation per line.
  common::Text line;
  common::ListingEntry entry;
  FileCheckRoom room;
  try {
    do {
      run_end::BreakCheck();
      ReadWorkFile([&] { listing::NextListingLine(run.ListingFile, line); });
      if (listing::ParseListingEntry(line, entry)) {
        CheckListedFile(run, entry, commands, room);
        world::PutBackCurrentFolders(listed_from);
      }
    } while (!ReadWorkFile([&] { return listing::ListingAtEnd(run.ListingFile); }));
  } catch (...) {
    // What was judged before the failure is carried out ahead of its report;
    // a failure in that comes first and is reported instead.
    files::CloseFile(run.DownloadStateFile);
    run.DownloadStateFile = 0;
    CarryOutHeldVerdicts(run);
    throw;
  }
  CarryOutHeldVerdicts(run);
  const files::FileIdentity work_file = files::IdentityOf(run.ListingFile);
  listing::CloseListing(run.ListingFile);
  return work_file;
}

// The path list and its repair, the way back, the summary and the records
// put on the disk; every file closed.
void EndTheRun(common::RunState& run) {
  report::ShowPathList(run.Paths);
  report::RepairPaths(run.Paths, run.Settings.TestRun, run.CsvFile);
  shell::CommandShell(run.Settings.StartDrive);
  shell::CommandShell("cd " + run.Settings.StartDirectory);
  report::ReportSummary(run.Counts, run.LogFile);
  // A run whose output reached no one does not end as if it had.
  report::CommitRecord(run.LogFile);
  report::CommitCsvRecord(run.CsvFile);
  run.CsvFile = 0;
  {
    run_end::ConcernedName log(report::kLogFileName);
    files::CloseAllFiles();
  }
  run.LogFile = 0;
}

}  // namespace

void RunSequence(common::RunState& run) {
  CheckTheNamedFolders(run.Settings);
  // Before the first command, which already writes the work file.
  world::LockStartDirectory();
  run.Paths.Seed(run.Settings.ScanFolder);
  // No DOS name holds a double quote: a folder with a stray one names none,
  // and is not listed, where the quote would take the listing's redirection
  // into the name.
  const bool listed = common::InStr(run.Settings.ScanFolder, "\"") == 0;
  {
    run_end::ConcernedName work_file(listing::kWorkFile);
    listing::FindStartDirectory(run.Settings);
    // Looked at before the listing, from the folders it is made from.
    run.ScanFolderMissing = !listed || !world::ExistingFolder(run.Settings.ScanFolder);
    if (listed) run.ListingFile = listing::ListScanFolder(run.Settings.ScanFolder);
  }
  // A test run leaves the last real run's log as it is.
  // The record names the moment the log's header names.
  const report::RoundedClock started = report::ReadRoundedClock();
  run.LogFile = run.Settings.TestRun ? report::kNoLog : report::OpenLog(started);
  if (!run.Settings.CsvFile.empty())
    run.CsvFile = report::OpenCsvRecord(run.Settings.CsvFile, run.Settings, started);

  std::optional<files::FileIdentity> work_file;
  if (listed) work_file = CheckEveryListedFile(run);
  EndTheRun(run);
  // Found only when the return to the start directory worked, and only the
  // work file this run wrote and read.
  if (work_file)
    ReadWorkFile([&] { files::DeleteWrittenFile(listing::kWorkFileUpper, *work_file); });
  if (run.ScanFolderMissing) {
    world::WriteErrorLine(common::Text(text::kNoFolder) + run.Settings.ScanFolder +
                          common::Text(text::kNoFolderEnd));
    run_end::EndRun(kScanFolderMissingStatus);
  }
}

}  // namespace app
