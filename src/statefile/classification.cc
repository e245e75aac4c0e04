#include "statefile/classification.h"

#include <initializer_list>
#include <string_view>

#include "statefile/statefile_texts.h"

namespace statefile {

namespace {

// The start of `text` equals `prefix` with a-z upper-cased on both sides.
bool StartsAlike(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (common::UpperChar(text[i]) != common::UpperChar(prefix[i])) return false;
  return true;
}

// One verdict line, made in one piece in `line`, whose room is kept.
void PutVerdictLine(common::Text& line, std::initializer_list<std::string_view> parts) {
  size_t size = 0;
  for (std::string_view part : parts) size += part.size();
  line.clear();
  line.reserve(size);
  for (std::string_view part : parts) line.append(part);
}

}  // namespace

common::Verdict JudgeStateFile(const TrailerReading& reading, const common::Text& scan_folder) {
  if (!reading.SignaturePresent) return common::Verdict::kNoFile;
  const common::Text& path = reading.StoredPath;
  if (StartsAlike(path, scan_folder)) return common::Verdict::kOk;
  // Without a marker the path is only guessed at, and a guess never gets a
  // file deleted.
  if (common::Mid(path, 2, 2) != ":\\")
    return reading.MarkerPosition == 0 ? common::Verdict::kNoFile : common::Verdict::kDefective;
  return common::Verdict::kOtherPath;
}

void ClassifyStateFile(const TrailerReading& reading, const common::ListingEntry& entry,
                       const common::Text& scan_folder, Classification& judged) {
  judged.verdict = JudgeStateFile(reading, scan_folder);
  common::Text& line = judged.line;
  switch (judged.verdict) {
    case common::Verdict::kOk:
      return PutVerdictLine(line, {text::kOk, entry.LongName, text::kBefore, reading.RelativeName});
    case common::Verdict::kDefective:
      return PutVerdictLine(
          line, {text::kDefective, entry.LongName, text::kBefore, reading.RelativeName});
    case common::Verdict::kOtherPath:
      return PutVerdictLine(line, {text::kOtherPath, entry.LongName, text::kPrefixOpen,
                                   reading.StoredPrefix, text::kPrefixClose, reading.RelativeName});
    case common::Verdict::kNoFile:
      break;
  }
  PutVerdictLine(line, {text::kNoFile, entry.LongName});
}

}  // namespace statefile
