#include "statefile/classification.h"

#include "platform/files/file_services.h"
#include "report/report_channels.h"
#include "statefile/path_list.h"

Verdict JudgeStateFile(const TrailerReading& reading, const Text& scan_folder) {
  if (!reading.SignaturePresent) return Verdict::kNoFile;
  const Text& path = reading.StoredPath;
  if (path.size() >= scan_folder.size() &&
      UpperCase(Left(path, scan_folder.size())) == UpperCase(scan_folder))
    return Verdict::kOk;
  if (Mid(path, 2, 2) != ":\\") return Verdict::kDefective;
  return Verdict::kOtherPath;
}

void ClassifyStateFile(RunState& run, const TrailerReading& reading, const ListingEntry& entry) {
  switch (JudgeStateFile(reading, run.ScanFolder)) {
    case Verdict::kOk:
      ReportLine(run, "OK:     " + entry.LongName + " - " + reading.RelativeName);
      ++run.OkCount;
      break;
    case Verdict::kDefective:
      ReportLine(run, "DEFEKT: " + entry.LongName + " - " + reading.RelativeName);
      // Closed first, so that the deletion never meets the file still open.
      CloseFile(run.DownloadStateFile);
      run.DownloadStateFile = 0;
      ++run.DefectiveCount;
      if (run.DeleteMode) DeleteFile(entry.ShortName);
      break;
    case Verdict::kOtherPath:
      ++run.OtherPathCount;
      // Before the line: a prefix with no slot left ends the run unreported.
      UpdatePathList(run, reading.StoredPrefix);
      ReportLine(run, "PFAD:   " + entry.LongName + " (" + reading.StoredPrefix + ") - " +
                          reading.RelativeName);
      break;
    case Verdict::kNoFile:
      ++run.NoFileCount;
      ReportLine(run, "NOFILE: " + entry.LongName);
      break;
  }
}
