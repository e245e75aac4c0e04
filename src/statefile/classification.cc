#include "statefile/classification.h"

#include <initializer_list>
#include <string_view>

#include "platform/files/file_services.h"
#include "report/report_channels.h"
#include "statefile/path_list.h"

namespace {

// The start of `text` equals `prefix` with a-z upper-cased on both sides.
bool StartsAlike(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (UpperChar(text[i]) != UpperChar(prefix[i])) return false;
  return true;
}

// One verdict line, made in one piece.
Text VerdictLine(std::initializer_list<std::string_view> parts) {
  size_t size = 0;
  for (std::string_view part : parts) size += part.size();
  Text line;
  line.reserve(size);
  for (std::string_view part : parts) line.append(part);
  return line;
}

}  // namespace

Verdict JudgeStateFile(const TrailerReading& reading, const Text& scan_folder) {
  if (!reading.SignaturePresent) return Verdict::kNoFile;
  const Text& path = reading.StoredPath;
  if (StartsAlike(path, scan_folder)) return Verdict::kOk;
  // Without a marker the path is only guessed at, and a guess never gets a
  // file deleted.
  if (Mid(path, 2, 2) != ":\\")
    return reading.MarkerPosition == 0 ? Verdict::kNoFile : Verdict::kDefective;
  return Verdict::kOtherPath;
}

void ClassifyStateFile(RunState& run, const TrailerReading& reading, const ListingEntry& entry) {
  switch (JudgeStateFile(reading, run.ScanFolder)) {
    case Verdict::kOk:
      ReportLine(run, VerdictLine({"OK:     ", entry.LongName, " - ", reading.RelativeName}));
      ++run.OkCount;
      break;
    case Verdict::kDefective: {
      ReportLine(run, VerdictLine({"DEFEKT: ", entry.LongName, " - ", reading.RelativeName}));
      const FileIdentity judged = IdentityOf(run.DownloadStateFile);
      // Closed first, so that the deletion never meets the file still open.
      CloseFile(run.DownloadStateFile);
      run.DownloadStateFile = 0;
      ++run.DefectiveCount;
      if (run.DeleteMode) {
        // A deletion cannot be undone: its line is out before it happens.
        CommitRecord(run);
        DeleteJudgedFile(entry.ShortName, judged);
      }
      break;
    }
    case Verdict::kOtherPath:
      ++run.OtherPathCount;
      UpdatePathList(run, reading.StoredPrefix);
      ReportLine(run, VerdictLine({"PFAD:   ", entry.LongName, " (", reading.StoredPrefix, ") - ",
                                   reading.RelativeName}));
      break;
    case Verdict::kNoFile:
      ++run.NoFileCount;
      ReportLine(run, VerdictLine({"NOFILE: ", entry.LongName}));
      break;
  }
}
