#include "app/start_up.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <span>

#include "app/app_texts.h"
#include "app/build_info.h"
#include "app/command_interface.h"
#include "app/run_sequence.h"
#include "common/cp850.h"
#include "listing/listing_reader.h"
#include "platform/files/file_checks.h"
#include "platform/files/judged_move.h"
#include "platform/run_end/run_time_error.h"
#include "platform/world/console.h"
#include "platform/world/dos_world.h"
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

// Leading blanks skipped, cut at CR or NUL. Its letters stay as typed until
// each word is taken, which is then upper-cased: a host folder's name keeps
// its case.
Text ReadCommandTail(std::string_view raw) {
  size_t start = raw.find_first_not_of(' ');
  if (start == std::string_view::npos) return Text();
  size_t stop = raw.find_first_of(std::string_view("\r\0", 2), start);
  return Text(raw.substr(start, stop == std::string_view::npos ? raw.npos : stop - start));
}

// A word with a "/" after its first character that names an existing host
// folder ("/home/anna/kazaa", "./kazaa"), as a shell's user gives it.
bool NamesHostFolder(const Text& typed_word) {
  return typed_word.find('/', 1) != Text::npos && IsExistingHostFolder(cp850::ToUtf8(typed_word));
}

// A host path as a POSIX shell takes it, in single quotes.
std::string ShellQuoted(const std::string& path) {
  std::string quoted = "'";
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The line for a host folder on no drive: the drives there are and, where
// the drives are a Wine prefix's links, the link that would give it a letter.
Text OffDrivesLine(const std::string& host_folder) {
  Text line =
      Text(app_text::kHostFolder) + cp850::FromUtf8(host_folder) + Text(app_text::kOnNoDrive);
  int free_drive = -1;
  bool any = false;
  for (int drive = 0; drive < 26; ++drive) {
    if (IsDrive(drive)) {
      line += {' ', char('A' + drive), ':'};
      any = true;
    } else if (free_drive < 0 && drive >= 3) {
      free_drive = drive;
    }
  }
  if (!any) line += app_text::kNoDrives;
  line += app_text::kDrivesEnd;
  const std::string dosdevices = DriveLinkFolder();
  if (free_drive < 0 || dosdevices.empty()) return line;
  const std::string link = dosdevices + "/" + char('a' + free_drive) + ":";
  return line + Text(app_text::kBecomesDrive) + Text{char('A' + free_drive), ':'} +
         Text(app_text::kWithLink) + cp850::FromUtf8(ShellQuoted(host_folder)) + " " +
         cp850::FromUtf8(ShellQuoted(link));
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

// The lines that end a command line the run cannot take (status 1, or 100
// for a host folder on no single drive): on the screen, and on standard
// error for a script that reads only that, once when both are the same
// terminal.
[[noreturn]] void RefuseCommandLine(std::initializer_list<Text> lines,
                                    int status = kRefusedStatus) {
  for (const Text& line : lines) ShowLine(line);
  if (!ErrorOutputIsScreen())
    for (const Text& line : lines) WriteErrorLine(line);
  EndRun(status);
}

[[noreturn]] void RefuseParameter(const Text& parameter) {
  RefuseCommandLine({Text(app_text::kUnknownParameter) + parameter + Text(app_text::kNotKnown),
                     Text(app_text::kSyntax)});
}

// A word that begins with a double quote and has a closing one is one
// folder, blanks included, and what follows the closing quote is the rest;
// otherwise the first blank ends the folder, and a quote is a character of
// it like any other.
void SplitFolderWord(const Text& tail, Text& folder, Text& rest) {
  size_t close = tail.starts_with('"') ? tail.find('"', 1) : Text::npos;
  if (close != Text::npos) {
    folder = tail.substr(1, close - 1);
    rest = tail.substr(close + 1);
    if (rest.starts_with(' ')) rest.erase(0, 1);
    return;
  }
  size_t blank = InStr(tail, " ");
  folder = blank > 0 ? Left(tail, blank - 1) : tail;
  rest = blank > 0 ? Mid(tail, blank + 1) : Text();
}

// One word of the shell's with a blank inside is one folder, as the quotes
// give it on a DOS command line. A word that holds a quote, a line end or an
// option of its own is joined as it is, and so read as it always was.
bool QuotedWhole(std::string_view argument, size_t first, size_t last) {
  if (first == std::string_view::npos) return false;
  if (argument.substr(first, last - first).find(' ') == std::string_view::npos) return false;
  if (argument.find_first_of(std::string_view("\"\r", 2)) != std::string_view::npos) return false;
  const Text lower = LowerCase(Text(argument));
  for (std::string_view option : kOptions)
    if (lower.find(option) != Text::npos) return false;
  return true;
}

}  // namespace

Text MakeCommandTail(const std::vector<std::string_view>& arguments) {
  Text joined;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) joined += ' ';
    std::string_view argument = arguments[i];
    const size_t first = argument.find_first_not_of(' ');
    const size_t last = argument.find_last_not_of(' ');
    if (!QuotedWhole(argument, first, last)) {
      joined += argument;
      continue;
    }
    // Its outer blanks stay outside, where the tail has always skipped or
    // kept them.
    joined.append(argument.substr(0, first)).append(1, '"');
    joined.append(argument.substr(first, last + 1 - first)).append(1, '"');
    joined.append(argument.substr(last + 1));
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
  std::optional<Text> move_folder = TakeNamedOption(tail, kMoveOption);
  if (move_folder) {
    if (move_folder->empty()) RefuseCommandLine({Text(app_text::kNoMoveFolder)});
    *move_folder = UpperCase(*move_folder);
    if (move_folder->back() != '\\') *move_folder += '\\';
    settings.MoveFolder = *move_folder;
  }
  if (std::optional<Text> csv_file = TakeNamedOption(tail, kCsvOption)) {
    if (csv_file->empty()) RefuseCommandLine({Text(app_text::kNoCsvFile)});
    settings.CsvFile = UpperCase(*csv_file);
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

  Text typed_folder, typed_rest;
  SplitFolderWord(tail, typed_folder, typed_rest);
  Text folder = UpperCase(typed_folder);
  const Text rest = UpperCase(typed_rest);
  // A host folder's DOS folder is known once the drives are. Any other word
  // that begins with "/" is a switch this program does not know ("/help"),
  // not a folder: it would be checked as one on the current drive.
  if (NamesHostFolder(typed_folder))
    settings.HostFolder = cp850::ToUtf8(typed_folder);
  else if (folder.starts_with('/'))
    RefuseParameter(folder);
  if (!rest.empty()) RefuseParameter(rest);
  if (!settings.HostFolder.empty()) return;

  if (folder.empty() || folder.back() != '\\') folder += '\\';
  settings.ScanFolder = folder;
  settings.FolderDrive = Mid(folder, 2, 1) == ":" ? Left(folder, 2) : Text();
  ShowLine(Text(app_text::kScanFolder) + settings.ScanFolder);
}

void ReachHostFolder(RunSettings& settings) {
  if (settings.HostFolder.empty()) return;
  const std::string host = ResolvedHostFolder(settings.HostFolder);
  // The drives with the deepest root that holds it. Where a subst made two
  // letters one, no guess: a letter the state files do not name would make
  // their good files foreign.
  std::vector<Text> held_by;
  size_t deepest = 0;
  for (int drive = 0; drive < 26; ++drive) {
    if (!IsDrive(drive)) continue;
    DosFolder found;
    found.drive = drive;
    const size_t depth = DriveRoot(drive).size();
    if (!DriveHolds(drive, host, found.names) || depth < deepest) continue;
    if (depth > deepest) held_by.clear();
    deepest = depth;
    Text folder = UpperCase(DosPathOf(found));
    if (folder.back() != '\\') folder += '\\';
    held_by.push_back(folder);
  }
  if (held_by.empty()) RefuseCommandLine({OffDrivesLine(host)}, kScanFolderMissingStatus);
  if (held_by.size() > 1) {
    Text line = Text(app_text::kHostFolder) + cp850::FromUtf8(host) + Text(app_text::kOnDrives);
    for (const Text& folder : held_by) line += " " + folder;
    RefuseCommandLine({line + Text(app_text::kNameOne)}, kScanFolderMissingStatus);
  }
  const Text& folder = held_by.front();
  ShowLine(Text(app_text::kHostFolder) + cp850::FromUtf8(host) + Text(app_text::kHostFolderIs) +
           folder);
  settings.HostFolder.clear();
  settings.ScanFolder = folder;
  settings.FolderDrive = Left(folder, 2);
  ShowLine(Text(app_text::kScanFolder) + settings.ScanFolder);
}

void CheckMoveFolder(RunSettings& settings) {
  if (settings.MoveFolder.empty()) return;
  std::optional<DosFolder> target = ExistingFolder(settings.MoveFolder);
  if (!target)
    RefuseCommandLine(
        {Text(app_text::kMoveFolder) + settings.MoveFolder + Text(app_text::kMoveFolderMissing)});
  std::optional<DosFolder> scan = ExistingFolder(settings.ScanFolder);
  if (scan && SameHostFolder(*scan, *target))
    RefuseCommandLine(
        {Text(app_text::kMoveFolder) + settings.MoveFolder + Text(app_text::kMoveFolderIsScanned)});
  // Named in full, as each file's line in the log names where it went.
  settings.MoveFolder = DosPathOf(*target);
  if (settings.MoveFolder.back() != '\\') settings.MoveFolder += '\\';
  // Held from now on: each move ends in the folder checked here.
  HoldMoveFolder(settings.MoveFolder);
}

void CheckCsvFile(const RunSettings& settings) {
  const Text& name = settings.CsvFile;
  if (name.empty()) return;
  auto refuse = [&](std::string_view why) {
    RefuseCommandLine({Text(app_text::kCsvFile) + name + Text(why)});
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
