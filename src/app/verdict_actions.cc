#include "app/verdict_actions.h"

#include "platform/files/file_deletion.h"
#include "platform/files/file_table.h"
#include "report/report_channels.h"

void CarryOutVerdict(RunState& run, const Classification& judged, const TrailerReading& reading,
                     const ListingEntry& entry) {
  ++run.Counts[judged.verdict];
  switch (judged.verdict) {
    case Verdict::kOk:
      ReportLine(run.LogFile, judged.line);
      break;
    case Verdict::kDefective: {
      ReportLine(run.LogFile, judged.line);
      const FileIdentity identity = IdentityOf(run.DownloadStateFile);
      // Closed first, so that the deletion never meets the file still open.
      CloseFile(run.DownloadStateFile);
      run.DownloadStateFile = 0;
      if (run.Settings.DeleteMode) {
        // A deletion cannot be undone: its line is out before it happens.
        CommitRecord(run.LogFile);
        DeleteJudgedFile(entry.ShortName, identity);
      }
      break;
    }
    case Verdict::kOtherPath:
      run.Paths.Update(reading.StoredPrefix);
      ReportLine(run.LogFile, judged.line);
      break;
    case Verdict::kNoFile:
      ReportLine(run.LogFile, judged.line);
      break;
  }
}
