#include "statefile/classification.h"

#include <initializer_list>
#include <string_view>

#include "statefile/statefile_texts.h"

namespace {

// The start of `text` equals `prefix` with a-z upper-cased on both sides.
bool StartsAlike(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (UpperChar(text[i]) != UpperChar(prefix[i])) return false;
  return true;
}

// One verdict line, made in one piece in `line`, whose room is kept.
void PutVerdictLine(Text& line, std::initializer_list<std::string_view> parts) {
  size_t size = 0;
  for (std::string_view part : parts) size += part.size();
  line.clear();
  line.reserve(size);
  for (std::string_view part : parts) line.append(part);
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

void ClassifyStateFile(const TrailerReading& reading, const ListingEntry& entry,
                       const Text& scan_folder, Classification& judged) {
  using namespace statefile_text;
  judged.verdict = JudgeStateFile(reading, scan_folder);
  Text& line = judged.line;
  switch (judged.verdict) {
    case Verdict::kOk:
      return PutVerdictLine(line, {kOk, entry.LongName, kBefore, reading.RelativeName});
    case Verdict::kDefective:
      return PutVerdictLine(line, {kDefective, entry.LongName, kBefore, reading.RelativeName});
    case Verdict::kOtherPath:
      return PutVerdictLine(line, {kOtherPath, entry.LongName, kPrefixOpen, reading.StoredPrefix,
                                   kPrefixClose, reading.RelativeName});
    case Verdict::kNoFile:
      break;
  }
  PutVerdictLine(line, {kNoFile, entry.LongName});
}
