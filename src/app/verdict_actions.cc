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

namespace {

// What a test run adds under a DEFEKT or PFAD line, so that the user sees
// why before a real run acts: the stored path, which the verdict line shows
// cut at the scan folder's length, and where a move would put the file.
void ShowWhy(const RunState& run, const TrailerReading& reading, const ListingEntry& entry,
             Verdict verdict) {
  ReportLine(run.LogFile, Text(app_text::kStoredPath) + reading.StoredPath);
  if (verdict != Verdict::kDefective || run.Settings.MoveFolder.empty()) return;
  const Text dos_name = run.Settings.ScanFolder + entry.LongName;
  ConcernedName state_file(dos_name, true);
  ReportLine(run.LogFile, Text(app_text::kWouldMoveTo) +
                              QuarantineNameFor(entry.ShortName, run.Settings.MoveFolder));
}

// What a test run would have done with a defective file.
void WouldBe(const RunSettings& settings, StateFileRecord& record) {
  if (!settings.TestRun || settings.NoKill) return;
  record.fate = settings.MoveFolder.empty() ? Fate::kWouldBeDeleted : Fate::kWouldBeMoved;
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
  Text line;
  bool holds_control_byte = false;
  bool defective = false;
  FileIdentity identity;
  ListingEntry entry;
  bool recorded = false;
  Text stored_path;
  StateFileRecord record;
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
  CurrentFolders folders;
};
Group g_group;

// The scan folder current, as when the group's files were judged, for as
// long as the group is carried out.
class InScanFolder {
 public:
  InScanFolder() : drive_(CurrentDrive()), folders_(TakeCurrentFolders()) {
    SetCurrentDrive(g_group.drive);
    PutBackCurrentFolders(g_group.folders);
  }
  ~InScanFolder() {
    PutBackCurrentFolders(folders_);
    SetCurrentDrive(drive_);
  }
  InScanFolder(const InScanFolder&) = delete;
  InScanFolder& operator=(const InScanFolder&) = delete;

 private:
  int drive_;
  CurrentFolders folders_;
};

void DeleteHeld(const RunState& run, const HeldFile& file) {
  const Text dos_name = run.Settings.ScanFolder + file.entry.LongName;
  ConcernedName state_file(dos_name, true);
  DeleteJudgedFile(file.entry.ShortName, file.identity);
}

void RecordHeld(const RunState& run, HeldFile& file) {
  if (!file.recorded) return;
  if (file.defective) file.record.fate = Fate::kDeleted;
  RecordStateFile(run.CsvFile, file.entry, file.stored_path, file.record);
}

// One held file as it would have been carried out at its turn: its line,
// its own wait for the disk and its deletion.
void CarryOutAlone(const RunState& run, HeldFile& file) {
  ReportLine(run.LogFile, file.line);
  if (file.defective) {
    CommitRecord(run.LogFile);
    DeleteHeld(run, file);
  }
  RecordHeld(run, file);
}

// One held file whose line is on the disk: its line on the screen, then its
// deletion. A failure leaves the log as it would have been at its turn.
void CarryOutLogged(const RunState& run, HeldFile& file) {
  bool shown = false;
  try {
    ShowReportedLine(file.line, file.holds_control_byte);
    shown = true;
    if (file.defective) {
      CommitScreen();
      DeleteHeld(run, file);
    }
    RecordHeld(run, file);
  } catch (...) {
    CutRecordBack(run.LogFile, shown ? file.log_to : file.log_from);
    throw;
  }
}

void Hold(RunState& run, const Classification& judged, const TrailerReading& reading,
          const ListingEntry& entry, const StateFileRecord& record, bool recorded) {
  if (g_group.held == 0) {
    g_group.drive = CurrentDrive();
    g_group.folders = TakeCurrentFolders();
  }
  if (g_group.held == g_group.files.size()) g_group.files.emplace_back();
  HeldFile& file = g_group.files[g_group.held++];
  file.line = judged.line;
  file.holds_control_byte = HoldsControlByte(file.line);
  file.defective = judged.verdict == Verdict::kDefective;
  file.entry = entry;
  file.recorded = recorded;
  if (recorded) {
    file.record = record;
    file.stored_path = reading.SignaturePresent ? reading.StoredPath : Text();
  }
  if (file.defective) {
    file.identity = IdentityOf(run.DownloadStateFile);
    // Closed first, so that the deletion never meets the file still open.
    CloseFile(run.DownloadStateFile);
    run.DownloadStateFile = 0;
    ++g_group.deletions;
  }
  if (g_group.deletions == kGroupDeletions || g_group.held == kGroupFiles)
    CarryOutHeldVerdicts(run);
}

}  // namespace

void CarryOutHeldVerdicts(RunState& run) {
  const size_t count = std::exchange(g_group.held, 0);
  g_group.deletions = 0;
  if (count == 0) return;
  HeldFile* const files = g_group.files.data();
  InScanFolder in_scan_folder;
  const int64_t start = RecordLength(run.LogFile);
  std::exception_ptr failure;
  try {
    for (size_t i = 0; i < count; ++i) {
      files[i].log_from = RecordLength(run.LogFile);
      LogReportedLine(run.LogFile, files[i].line, files[i].holds_control_byte);
      files[i].log_to = RecordLength(run.LogFile);
    }
    // The one wait for all of them.
    PutRecordOnDisk(run.LogFile);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) {
    for (size_t i = 0; i < count; ++i) CarryOutLogged(run, files[i]);
    return;
  }
  // The log did not take them together: each file as alone, so that a full
  // disk stops the run at the very line it stopped at file by file.
  CutRecordBack(run.LogFile, std::min(start, RecordLength(run.LogFile)));
  for (size_t i = 0; i < count; ++i) CarryOutAlone(run, files[i]);
  // What was passing is over; an interruption still ends the run.
  try {
    std::rethrow_exception(failure);
  } catch (const RunInterrupted&) {
    throw;
  } catch (...) {
  }
}

bool HoldsDeletionOf(const FileIdentity& identity) {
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
void ActOnDefective(RunState& run, const ListingEntry& entry, StateFileRecord* record) {
  const FileIdentity identity = IdentityOf(run.DownloadStateFile);
  // Closed first, so that the deletion never meets the file still open.
  CloseFile(run.DownloadStateFile);
  run.DownloadStateFile = 0;
  if (!run.Settings.DeleteMode) {
    if (record) WouldBe(run.Settings, *record);
    return;
  }
  // A deletion cannot be undone: its line is out before it happens.
  CommitRecord(run.LogFile);
  const Text dos_name = run.Settings.ScanFolder + entry.LongName;
  Text moved_to;
  {
    ConcernedName state_file(dos_name, true);
    if (run.Settings.MoveFolder.empty())
      DeleteJudgedFile(entry.ShortName, identity);
    else
      moved_to = MoveJudgedFile(entry.ShortName, identity, run.Settings.MoveFolder);
  }
  // So that the user can move it back.
  if (!moved_to.empty()) ReportLine(run.LogFile, Text(app_text::kMovedTo) + moved_to);
  if (record) {
    record->fate = moved_to.empty() ? Fate::kDeleted : Fate::kMoved;
    record->where = moved_to;
  }
}

}  // namespace

void CarryOutVerdict(RunState& run, const Classification& judged, const TrailerReading& reading,
                     const ListingEntry& entry, StateFileRecord& record) {
  ++run.Counts[judged.verdict];
  // The record's facts of the file while it is open; nothing without one.
  const bool recorded = run.CsvFile != kNoRecord;
  if (recorded) {
    record = {judged.verdict, Fate::kKept, {}, false, 0, {}};
    record.opened = FileStampOf(run.DownloadStateFile, &record.stamp);
    if (record.opened) record.size = FileLength(run.DownloadStateFile);
  }
  // A move waits for its own record: it copies across drives, and the wait
  // is the smaller part of it.
  const bool grouped = run.Settings.DeleteMode && run.Settings.MoveFolder.empty();
  if (grouped && (g_group.held > 0 || judged.verdict == Verdict::kDefective)) {
    // As ReportLine would, before the line: the path list, then a break.
    if (judged.verdict == Verdict::kOtherPath) run.Paths.Update(reading.StoredPrefix);
    BreakCheck();
    return Hold(run, judged, reading, entry, record, recorded);
  }
  switch (judged.verdict) {
    case Verdict::kOk:
      ReportLine(run.LogFile, judged.line);
      break;
    case Verdict::kDefective:
      ReportLine(run.LogFile, judged.line);
      if (run.Settings.TestRun) ShowWhy(run, reading, entry, judged.verdict);
      ActOnDefective(run, entry, recorded ? &record : nullptr);
      break;
    case Verdict::kOtherPath:
      run.Paths.Update(reading.StoredPrefix);
      ReportLine(run.LogFile, judged.line);
      if (run.Settings.TestRun) ShowWhy(run, reading, entry, judged.verdict);
      break;
    case Verdict::kNoFile:
      ReportLine(run.LogFile, judged.line);
      break;
  }
  if (recorded)
    RecordStateFile(run.CsvFile, entry, reading.SignaturePresent ? reading.StoredPath : Text(),
                    record);
}
