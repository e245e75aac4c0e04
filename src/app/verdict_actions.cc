#include "app/verdict_actions.h"

#include "app/app_texts.h"
#include "platform/files/file_deletion.h"
#include "platform/files/file_table.h"
#include "platform/files/judged_move.h"
#include "platform/run_end/run_time_error.h"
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

}  // namespace

void CarryOutVerdict(RunState& run, const Classification& judged, const TrailerReading& reading,
                     const ListingEntry& entry) {
  ++run.Counts[judged.verdict];
  // The record's facts of the file while it is open; nothing without one.
  static StateFileRecord record;
  const bool recorded = run.CsvFile != kNoRecord;
  if (recorded) {
    record = {judged.verdict, Fate::kKept, {}, false, 0, {}};
    record.opened = FileStampOf(run.DownloadStateFile, &record.stamp);
    if (record.opened) record.size = FileLength(run.DownloadStateFile);
  }
  switch (judged.verdict) {
    case Verdict::kOk:
      ReportLine(run.LogFile, judged.line);
      break;
    case Verdict::kDefective: {
      ReportLine(run.LogFile, judged.line);
      if (run.Settings.TestRun) ShowWhy(run, reading, entry, judged.verdict);
      const FileIdentity identity = IdentityOf(run.DownloadStateFile);
      // Closed first, so that the deletion never meets the file still open.
      CloseFile(run.DownloadStateFile);
      run.DownloadStateFile = 0;
      if (run.Settings.DeleteMode) {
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
        if (recorded) {
          record.fate = moved_to.empty() ? Fate::kDeleted : Fate::kMoved;
          record.where = moved_to;
        }
      } else if (recorded) {
        WouldBe(run.Settings, record);
      }
      break;
    }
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
