#include "app/start_up.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <span>

#include "app/app_texts.h"
#include "app/build_info.h"
#include "app/command_interface.h"
#include "common/cp850.h"
#include "platform/dos_world.h"
#include "platform/run_time_error.h"
#include "report/report_channels.h"

namespace {

// --help names each option, in order, at the start of its line.
constexpr bool EachOptionHasItsLine() {
  if (std::size(app_text::kOptionLines) != std::size(kOptions)) return false;
  for (size_t i = 0; i < std::size(kOptions); ++i)
    if (!app_text::kOptionLines[i].starts_with("  ") ||
        !app_text::kOptionLines[i].substr(2).starts_with(kOptions[i]))
      return false;
  return true;
}
static_assert(EachOptionHasItsLine(), "one line of --help for each option of kOptions");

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

// "/move:" and the folder after it, which ends at the next blank. Nothing
// when the option is not there.
std::optional<Text> TakeMoveFolder(Text& tail) {
  size_t found = InStr(LowerCase(tail), kMoveOption);
  if (found == 0) return std::nullopt;
  size_t start = found + kMoveOption.size();
  size_t blank = tail.find(' ', start - 1);
  size_t stop = blank == Text::npos ? tail.size() : blank;
  Text folder = tail.substr(start - 1, stop - (start - 1));
  CutNewerOption(tail, found, stop);
  return folder;
}

// The line that ends a command line whose /move: folder cannot be used.
[[noreturn]] void RefuseMoveFolder(const Text& line) {
  ShowLine(line);
  EndRun(kRefusedStatus);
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
  if (std::find(std::begin(kHelpWords), std::end(kHelpWords), only) != std::end(kHelpWords)) {
    ShowBannerLine1();
    ShowBannerLine2();
    ShowLine(app_text::kSyntax);
    for (std::string_view line : app_text::kOptionLines) ShowLine(line);
    ShowLine(app_text::kAloneWords);
    using Lines = std::span<const std::string_view>;
    const Lines folder_lines =
        kWindowsBuild ? Lines(app_text::kCmdFolderLines) : Lines(app_text::kShellFolderLines);
    for (std::string_view line : folder_lines) ShowLine(line);
    for (std::string_view line : app_text::kStatusLines) ShowLine(line);
    for (std::string_view line : app_text::kEnvironmentLines) ShowLine(line);
    // The build names where its manual is: the manual page, or on Windows
    // the text beside the program.
    ShowLine(Text(app_text::kManual) + DATWACHT_MANUAL_HINT);
    EndRun(kNormalEndStatus);
  }
  if (only == kVersionWord) {
    ShowBannerLine2();
    ShowReleaseLine();
    EndRun(kNormalEndStatus);
  }
}

void StartUp(RunSettings& settings, std::string_view command_tail) {
  ShowBannerLine1();
  ShowBannerLine2();

  Text tail = ReadCommandTail(command_tail);
  const bool keep = TakeOption(tail, kKeepOption);
  settings.TestRun = TakeNewerOption(tail, kTestOption);
  std::optional<Text> move_folder = TakeMoveFolder(tail);
  if (move_folder) {
    if (move_folder->empty()) RefuseMoveFolder(Text(app_text::kNoMoveFolder));
    if (move_folder->back() != '\\') *move_folder += '\\';
    settings.MoveFolder = *move_folder;
  }
  // A test run keeps every file, as /nokill does.
  settings.DeleteMode = !keep && !settings.TestRun;
  if (!settings.DeleteMode)
    ShowLine(app_text::kKeepsDefective);
  else if (move_folder)
    ShowLine(Text(app_text::kMovesDefective) + settings.MoveFolder + Text(app_text::kMovedThere));
  else
    ShowLine(app_text::kDeletesDefective);
  if (settings.TestRun) ShowLine(app_text::kTestRun);

  size_t first = tail.find_first_not_of(' ');
  tail = first == Text::npos ? Text() : tail.substr(first);

  size_t blank = InStr(tail, " ");
  Text folder = blank > 0 ? Left(tail, blank - 1) : tail;
  Text rest = blank > 0 ? Mid(tail, blank + 1) : Text();
  if (!rest.empty()) {
    ShowLine(Text(app_text::kUnknownParameter) + rest + Text(app_text::kNotKnown));
    ShowLine(app_text::kSyntax);
    EndRun(kRefusedStatus);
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
