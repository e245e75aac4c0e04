#include "app/start_up.h"

#include <optional>

#include "app/app_texts.h"
#include "app/build_info.h"
#include "common/cp850.h"
#include "listing/listing_reader.h"
#include "platform/dos_world.h"
#include "platform/files/file_checks.h"
#include "platform/run_time_error.h"
#include "report/report_channels.h"

namespace {

constexpr std::string_view kKeepOption = "/nokill";
constexpr std::string_view kTestOption = "/test";
constexpr std::string_view kMoveOption = "/move:";
constexpr std::string_view kCsvOption = "/csv:";

void ShowBannerLine1() {
  ShowLine(app_text::kBanner);
}

void ShowBannerLine2() {
  ShowLine(Text(kEdition) + Text(app_text::kVersion) + Text(kVersionText) +
           Text(app_text::kVersionDate));
}

// The rebuild's own release, for a bug report to name the build.
void ShowReleaseLine() {
  Text line = Text("datwacht ") + Text(kReleaseVersion);
  if (!kBuildCommit.empty()) line += Text(" (git ") + Text(kBuildCommit) + ")";
  ShowLine(line);
}

// Leading blanks skipped, cut at CR or NUL, a-z upper-cased.
Text ReadCommandTail(std::string_view raw) {
  size_t start = raw.find_first_not_of(' ');
  if (start == std::string_view::npos) return Text();
  size_t stop = raw.find_first_of(std::string_view("\r\0", 2), start);
  return UpperCase(raw.substr(start, stop == std::string_view::npos ? raw.npos : stop - start));
}

// Takes the first occurrence of `option` (any letter case, anywhere, also
// glued to other text) out of the tail; nothing is put in its place.
bool TakeOption(Text& tail, std::string_view option) {
  size_t found = InStr(LowerCase(tail), option);
  if (found == 0) return false;
  tail = Left(tail, found - 1) + Mid(tail, found + option.size());
  return true;
}

// Cuts characters `first` to `last` (from 1) out of the tail for a newer
// option, with one blank before them: each option given with a blank of its
// own leaves none behind, so that they combine in any order, where the
// blanks on either side of /nokill both stay.
void CutNewerOption(Text& tail, size_t first, size_t last) {
  if (first > 1 && tail[first - 2] == ' ') --first;
  tail = Left(tail, first - 1) + Mid(tail, last + 1);
}

bool TakeNewerOption(Text& tail, std::string_view option) {
  size_t found = InStr(LowerCase(tail), option);
  if (found == 0) return false;
  CutNewerOption(tail, found, found + option.size() - 1);
  return true;
}

// "/move:" or "/csv:" and the name after it, which ends at the next blank.
// Nothing when the option is not there.
std::optional<Text> TakeNamedOption(Text& tail, std::string_view option) {
  size_t found = InStr(LowerCase(tail), option);
  if (found == 0) return std::nullopt;
  size_t start = found + option.size();
  size_t blank = tail.find(' ', start - 1);
  size_t stop = blank == Text::npos ? tail.size() : blank;
  Text folder = tail.substr(start - 1, stop - (start - 1));
  CutNewerOption(tail, found, stop);
  return folder;
}

// The line that ends a command line whose /move: folder or /csv: file
// cannot be used.
[[noreturn]] void RefuseMoveFolder(const Text& line) {
  ShowLine(line);
  EndRun(1);
}

}  // namespace

Text MakeCommandTail(const std::vector<std::string_view>& arguments) {
  Text joined;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) joined += ' ';
    joined += arguments[i];
  }
  return cp850::FromUtf8(joined);
}

void AnswerHelpOrVersion(const std::vector<std::string_view>& arguments) {
  // Only these exact spellings: any other word keeps its old meaning as a
  // folder, so no existing command line changes.
  if (arguments.size() != 1) return;
  std::string_view only = arguments[0];
  if (only == "--help" || only == "-h" || only == "/?") {
    ShowBannerLine1();
    ShowBannerLine2();
    ShowLine(app_text::kSyntax);
    for (std::string_view line : app_text::kOptionLines) ShowLine(line);
    // The build names where its manual is: the manual page, or on Windows
    // the text beside the program.
    ShowLine(Text(app_text::kManual) + DATWACHT_MANUAL_HINT);
    EndRun(0);
  }
  if (only == "--version") {
    ShowBannerLine2();
    ShowReleaseLine();
    EndRun(0);
  }
}

void StartUp(RunSettings& settings, std::string_view command_tail) {
  ShowBannerLine1();
  ShowBannerLine2();

  Text tail = ReadCommandTail(command_tail);
  const bool keep = TakeOption(tail, kKeepOption);
  settings.TestRun = TakeNewerOption(tail, kTestOption);
  std::optional<Text> move_folder = TakeNamedOption(tail, kMoveOption);
  if (move_folder) {
    if (move_folder->empty()) RefuseMoveFolder(Text(app_text::kNoMoveFolder));
    if (move_folder->back() != '\\') *move_folder += '\\';
    settings.MoveFolder = *move_folder;
  }
  if (std::optional<Text> csv_file = TakeNamedOption(tail, kCsvOption)) {
    if (csv_file->empty()) RefuseMoveFolder(Text(app_text::kNoCsvFile));
    settings.CsvFile = *csv_file;
  }
  settings.NoKill = keep;
  // A test run keeps every file, as /nokill does.
  settings.DeleteMode = !keep && !settings.TestRun;
  if (!settings.DeleteMode)
    ShowLine(app_text::kKeepsDefective);
  else if (move_folder)
    ShowLine(Text(app_text::kMovesDefective) + settings.MoveFolder + Text(app_text::kMovedThere));
  else
    ShowLine(app_text::kDeletesDefective);
  // The record asked for is the one file a test run makes.
  if (settings.TestRun && !settings.CsvFile.empty())
    ShowLine(Text(app_text::kTestRunWithCsv) + settings.CsvFile +
             Text(app_text::kTestRunWithCsvEnd));
  else if (settings.TestRun)
    ShowLine(app_text::kTestRun);

  size_t first = tail.find_first_not_of(' ');
  tail = first == Text::npos ? Text() : tail.substr(first);

  size_t blank = InStr(tail, " ");
  Text folder = blank > 0 ? Left(tail, blank - 1) : tail;
  Text rest = blank > 0 ? Mid(tail, blank + 1) : Text();
  if (!rest.empty()) {
    ShowLine(Text(app_text::kUnknownParameter) + rest + Text(app_text::kNotKnown));
    ShowLine(app_text::kSyntax);
    EndRun(1);
  }

  if (folder.empty() || folder.back() != '\\') folder += '\\';
  settings.ScanFolder = folder;
  settings.FolderDrive = Mid(folder, 2, 1) == ":" ? Left(folder, 2) : Text();
  ShowLine(Text(app_text::kScanFolder) + settings.ScanFolder);
}

void CheckMoveFolder(RunSettings& settings) {
  if (settings.MoveFolder.empty()) return;
  std::optional<DosFolder> target = ExistingFolder(settings.MoveFolder);
  if (!target)
    RefuseMoveFolder(Text(app_text::kMoveFolder) + settings.MoveFolder +
                     Text(app_text::kMoveFolderMissing));
  std::optional<DosFolder> scan = ExistingFolder(settings.ScanFolder);
  if (scan && SameHostFolder(*scan, *target))
    RefuseMoveFolder(Text(app_text::kMoveFolder) + settings.MoveFolder +
                     Text(app_text::kMoveFolderIsScanned));
  // Named in full, as each file's line in the log names where it went.
  settings.MoveFolder = DosPathOf(*target);
  if (settings.MoveFolder.back() != '\\') settings.MoveFolder += '\\';
}

void CheckCsvFile(const RunSettings& settings) {
  const Text& name = settings.CsvFile;
  if (name.empty()) return;
  auto refuse = [&](std::string_view why) {
    RefuseMoveFolder(Text(app_text::kCsvFile) + name + Text(why));
  };
  const DosName csv = LocateDosName(name);
  if (csv.state == NameState::kNoDrive || csv.state == NameState::kNoFolder)
    refuse(app_text::kCsvFileNoFolder);
  // A link is replaced, whatever it points to, as the log's is.
  if (csv.state == NameState::kFound &&
      (csv.host_name.empty() || (csv.is_folder && !NamesLink(name))))
    refuse(app_text::kCsvFileIsFolder);
  if (csv.state == NameState::kTooLong || !IsValidName(csv.last)) refuse(app_text::kCsvFileBadName);
  if (csv.last.size() >= 4 && UpperCase(csv.last.substr(csv.last.size() - 4)) == ".DAT")
    refuse(app_text::kCsvFileIsStateFile);
  // Still the start directory: the log and the work file are made here.
  for (const Text& own : {Text(kLogFileName), kWorkFile}) {
    const DosName file = LocateDosName(own);
    if (file.state != NameState::kFound && file.state != NameState::kMissing) continue;
    if (UpperCase(file.host_name) == UpperCase(csv.host_name) &&
        SameHostFolder(file.folder, csv.folder))
      refuse(app_text::kCsvFileIsOwnFile);
  }
}
