#include "app/verdict_actions.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "app/app_texts.h"
#include "platform/files/file_deletion.h"
#include "platform/files/file_table.h"
#include "platform/files/judged_move.h"
#include "platform/files/random_files.h"
#include "platform/run_end/break_flag.h"
#include "platform/run_end/run_time_error.h"
#include "platform/world/console.h"
#include "platform/world/dos_world.h"
#include "report/csv_record.h"
#include "report/report_channels.h"

namespace app {

namespace {

// What a test run adds under a DEFEKT or PFAD line, so that the user sees
// why before a real run acts: the stored path, which the verdict line shows
// cut at the scan folder's length, and where a move would put the file.
void ShowWhy(const common::RunState& run, const statefile::TrailerReading& reading,
             const common::ListingEntry& entry, common::Verdict verdict) {
  report::ReportLine(run.LogFile, common::Text(text::kStoredPath) + reading.StoredPath);
  if (verdict != common::Verdict::kDefective || run.Settings.MoveFolder.empty()) return;
  const common::Text dos_name = run.Settings.ScanFolder + entry.LongName;
  run_end::ConcernedName state_file(dos_name, true);
  report::ReportLine(run.LogFile,
                     common::Text(text::kWouldMoveTo) +
                         files::QuarantineNameFor(entry.ShortName, run.Settings.MoveFolder));
}

// What a test run would have done with a defective file.
void WouldBe(const common::RunSettings& settings, report::StateFileRecord& record) {
  if (!settings.TestRun || settings.NoKill) return;
  record.fate =
      settings.MoveFolder.empty() ? report::Fate::kWouldBeDeleted : report::Fate::kWouldBeMoved;
  record.where = settings.MoveFolder;
}

// A deletion waits for its line to be on the disk, and that wait costs
// about as much as the deletion itself. So the lines of up to 64 defective
// files go to the log together, one wait, then their deletions: the wait is
// a sixtieth of what it was, and a power loss can leave at most that many
// lines of files still there, never a file gone without its line. What
// comes between them waits with them, a bounded number of files, so that
// the screen keeps the order of the listing.
constexpr size_t kGroupDeletions = 64;
constexpr size_t kGroupFiles = 1024;

// A file whose verdict is carried out once the group is.
struct HeldFile {
  common::Text line;
  bool holds_control_byte = false;
  bool defective = false;
  files::FileIdentity identity;
  common::ListingEntry entry;
  bool recorded = false;
  common::Text stored_path;
  report::StateFileRecord record;
  // Where its line lies in the log.
  int64_t log_from = 0;
  int64_t log_to = 0;
};

struct Group {
  std::vector<HeldFile> files;  // the first `held` are in use; their room is kept
  size_t held = 0;
  size_t deletions = 0;
  // Where the deletions' names are found: the scan folder, as it was entered.
  int drive = 0;
  world::CurrentFolders folders;
};
Group g_group;

// The scan folder current, as when the group's files were judged, for as
// long as the group is carried out.
class InScanFolder {
 public:
  InScanFolder() : drive_(world::CurrentDrive()), folders_(world::TakeCurrentFolders()) {
    world::SetCurrentDrive(g_group.drive);
    world::PutBackCurrentFolders(g_group.folders);
  }
  ~InScanFolder() {
    world::PutBackCurrentFolders(folders_);
    world::SetCurrentDrive(drive_);
  }
  InScanFolder(const InScanFolder&) = delete;
  InScanFolder& operator=(const InScanFolder&) = delete;

 private:
  int drive_;
  world::CurrentFolders folders_;
};

void DeleteHeld(const common::RunState& run, const HeldFile& file) {
  const common::Text dos_name = run.Settings.ScanFolder + file.entry.LongName;
  run_end::ConcernedName state_file(dos_name, true);
  files::DeleteJudgedFile(file.entry.ShortName, file.identity);
}

void RecordHeld(const common::RunState& run, HeldFile& file) {
  if (!file.recorded) return;
  if (file.defective) file.record.fate = report::Fate::kDeleted;
  report::RecordStateFile(run.CsvFile, file.entry, file.stored_path, file.record);
}

// One held file as it would have been carried out at its turn: its line,
// its own wait for the disk and its deletion.
void CarryOutAlone(const common::RunState& run, HeldFile& file) {
  report::ReportLine(run.LogFile, file.line);
  if (file.defective) {
    report::CommitRecord(run.LogFile);
    DeleteHeld(run, file);
  }
  RecordHeld(run, file);
}

// One held file whose line is on the disk: its line on the screen, then its
// deletion. A failure leaves the log as it would have been at its turn.
void CarryOutLogged(const common::RunState& run, HeldFile& file) {
  bool shown = false;
  try {
    report::ShowReportedLine(file.line, file.holds_control_byte);
    shown = true;
    if (file.defective) {
      world::CommitScreen();
      DeleteHeld(run, file);
    }
    RecordHeld(run, file);
  } catch (...) {
    report::CutRecordBack(run.LogFile, shown ? file.log_to : file.log_from);
    throw;
  }
}

void Hold(common::RunState& run, const statefile::Classification& judged,
          const statefile::TrailerReading& reading, const common::ListingEntry& entry,
          const report::StateFileRecord& record, bool recorded) {
  if (g_group.held == 0) {
    g_group.drive = world::CurrentDrive();
    g_group.folders = world::TakeCurrentFolders();
  }
  if (g_group.held == g_group.files.size()) g_group.files.emplace_back();
  HeldFile& file = g_group.files[g_group.held++];
  file.line = judged.line;
  file.holds_control_byte = common::HoldsControlByte(file.line);
  file.defective = judged.verdict == common::Verdict::kDefective;
  file.entry = entry;
  file.recorded = recorded;
  if (recorded) {
    file.record = record;
    file.stored_path = reading.SignaturePresent ? reading.StoredPath : common::Text();
  }
  if (file.defective) {
    file.identity = files::IdentityOf(run.DownloadStateFile);
    // Closed first, so that the deletion never meets the file still open.
    files::CloseFile(run.DownloadStateFile);
    run.DownloadStateFile = 0;
    ++g_group.deletions;
  }
  if (g_group.deletions == kGroupDeletions || g_group.held == kGroupFiles)
    CarryOutHeldVerdicts(run);
}

}  // namespace

void CarryOutHeldVerdicts(common::RunState& run) {
  const size_t count = std::exchange(g_group.held, 0);
  g_group.deletions = 0;
  if (count == 0) return;
  HeldFile* const files = g_group.files.data();
  InScanFolder in_scan_folder;
  const int64_t start = report::RecordLength(run.LogFile);
  std::exception_ptr failure;
  try {
    for (size_t i = 0; i < count; ++i) {
      files[i].log_from = report::RecordLength(run.LogFile);
      report::LogReportedLine(run.LogFile, files[i].line, files[i].holds_control_byte);
      files[i].log_to = report::RecordLength(run.LogFile);
    }
    // The one wait for all of them.
    report::PutRecordOnDisk(run.LogFile);
  } catch (...) {
    failure = std::current_exception();
  }
  // A group begins with a defective file: there is a deletion to come.
  files::DeletionsTogether together;
  if (!failure) {
    for (size_t i = 0; i < count; ++i) CarryOutLogged(run, files[i]);
    return;
  }
  // The log did not take them together: each file as alone, so that a full
  // disk stops the run at the very line it stopped at file by file.
  report::CutRecordBack(run.LogFile, std::min(start, report::RecordLength(run.LogFile)));
  for (size_t i = 0; i < count; ++i) CarryOutAlone(run, files[i]);
  // What was passing is over; an interruption still ends the run.
  try {
    std::rethrow_exception(failure);
  } catch (const run_end::RunInterrupted&) {
    throw;
  } catch (...) {
  }
}

bool HoldsDeletionOf(const files::FileIdentity& identity) {
  if (identity.inode == 0) return false;
  for (size_t i = 0; i < g_group.held; ++i) {
    const HeldFile& file = g_group.files[i];
    if (file.defective && file.identity.inode == identity.inode &&
        file.identity.device == identity.device)
      return true;
  }
  return false;
}

namespace {

// A defective file's line is out: it is deleted or moved, or with the
// record kept as what would have become of it.
void ActOnDefective(common::RunState& run, const common::ListingEntry& entry,
                    report::StateFileRecord* record) {
  const files::FileIdentity identity = files::IdentityOf(run.DownloadStateFile);
  // Closed first, so that the deletion never meets the file still open.
  files::CloseFile(run.DownloadStateFile);
  run.DownloadStateFile = 0;
  if (!run.Settings.DeleteMode) {
    if (record) WouldBe(run.Settings, *record);
    return;
  }
  // A deletion cannot be undone: its line is out before it happens.
  report::CommitRecord(run.LogFile);
  const common::Text dos_name = run.Settings.ScanFolder + entry.LongName;
  common::Text moved_to;
  {
    run_end::ConcernedName state_file(dos_name, true);
    if (run.Settings.MoveFolder.empty())
      files::DeleteJudgedFile(entry.ShortName, identity);
    else
      moved_to = files::MoveJudgedFile(entry.ShortName, identity, run.Settings.MoveFolder);
  }
  // So that the user can move it back.
  if (!moved_to.empty()) report::ReportLine(run.LogFile, common::Text(text::kMovedTo) + moved_to);
  if (record) {
    record->fate = moved_to.empty() ? report::Fate::kDeleted : report::Fate::kMoved;
    record->where = moved_to;
  }
}

}  // namespace

void CarryOutVerdict(common::RunState& run, const statefile::Classification& judged,
                     const statefile::TrailerReading& reading, const common::ListingEntry& entry,
                     report::StateFileRecord& record) {
  ++run.Counts[judged.verdict];
  // The record's facts of the file while it is open; nothing without one.
  const bool recorded = run.CsvFile != report::kNoRecord;
  if (recorded) {
    record = {judged.verdict, report::Fate::kKept, {}, false, 0, {}};
    record.opened = files::FileStampOf(run.DownloadStateFile, &record.stamp);
    if (record.opened) record.size = files::FileLength(run.DownloadStateFile);
  }
  // A move waits for its own record: it copies across drives, and the wait
  // is the smaller part of it.
  const bool grouped = run.Settings.DeleteMode && run.Settings.MoveFolder.empty();
  if (grouped && (g_group.held > 0 || judged.verdict == common::Verdict::kDefective)) {
    // As ReportLine would, before the line: the path list, then a break.
    if (judged.verdict == common::Verdict::kOtherPath) run.Paths.Update(reading.StoredPrefix);
    run_end::BreakCheck();
    return Hold(run, judged, reading, entry, record, recorded);
  }
  switch (judged.verdict) {
    case common::Verdict::kOk:
      report::ReportLine(run.LogFile, judged.line);
      break;
    case common::Verdict::kDefective:
      report::ReportLine(run.LogFile, judged.line);
      if (run.Settings.TestRun) ShowWhy(run, reading, entry, judged.verdict);
      ActOnDefective(run, entry, recorded ? &record : nullptr);
      break;
    case common::Verdict::kOtherPath:
      run.Paths.Update(reading.StoredPrefix);
      report::ReportLine(run.LogFile, judged.line);
      if (run.Settings.TestRun) ShowWhy(run, reading, entry, judged.verdict);
      break;
    case common::Verdict::kNoFile:
      report::ReportLine(run.LogFile, judged.line);
      break;
  }
  if (recorded)
    report::RecordStateFile(run.CsvFile, entry,
                            reading.SignaturePresent ? reading.StoredPath : common::Text(), record);
}

}  // namespace app
