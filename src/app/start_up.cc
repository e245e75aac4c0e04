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

namespace app {

namespace {

// --help names each option, in order, at the start of its line.
constexpr bool EachOptionHasItsLine() {
  if (std::size(text::kOptionLines) != std::size(kOptions)) return false;
  for (size_t i = 0; i < std::size(kOptions); ++i)
    if (!text::kOptionLines[i].starts_with("  ") ||
        !text::kOptionLines[i].substr(2).starts_with(kOptions[i]))
      return false;
  return true;
}
static_assert(EachOptionHasItsLine(), "one line of --help for each option of kOptions");

void ShowBannerLine1() {
  report::ShowLine(text::kBanner);
}

void ShowBannerLine2() {
  report::ShowLine(common::Text(kEdition) + common::Text(text::kVersion) +
                   common::Text(common::kVersionText) + common::Text(text::kVersionDate));
}

// The rebuild's own release, for a bug report to name the build.
void ShowReleaseLine() {
  common::Text line = common::Text("datwacht ") + common::Text(kReleaseVersion);
  if (!kBuildCommit.empty()) line += common::Text(" (git ") + common::Text(kBuildCommit) + ")";
  report::ShowLine(line);
}

// Leading blanks skipped, cut at CR or NUL. Its letters stay as typed until
// each word is taken, which is then upper-cased: a host folder's name keeps
// its case.
common::Text ReadCommandTail(std::string_view raw) {
  size_t start = raw.find_first_not_of(' ');
  if (start == std::string_view::npos) return common::Text();
  size_t stop = raw.find_first_of(std::string_view("\r\0", 2), start);
  return common::Text(raw.substr(start, stop == std::string_view::npos ? raw.npos : stop - start));
}

// A word with a "/" after its first character that names an existing host
// folder ("/home/anna/kazaa", "./kazaa"), as a shell's user gives it.
bool NamesHostFolder(const common::Text& typed_word) {
  return typed_word.find('/', 1) != common::Text::npos &&
         world::IsExistingHostFolder(common::cp850::ToUtf8(typed_word));
}

// A host path as a POSIX shell takes it, in single quotes.
std::string ShellQuoted(const std::string& path) {
  std::string quoted = "'";
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The line for a host folder on no drive: the drives there are and, where
// the drives are a Wine prefix's links, the link that would give it a letter.
common::Text OffDrivesLine(const std::string& host_folder) {
  common::Text line = common::Text(text::kHostFolder) + common::cp850::FromUtf8(host_folder) +
                      common::Text(text::kOnNoDrive);
  int free_drive = -1;
  bool any = false;
  for (int drive = 0; drive < 26; ++drive) {
    if (world::IsDrive(drive)) {
      line += {' ', char('A' + drive), ':'};
      any = true;
    } else if (free_drive < 0 && drive >= 3) {
      free_drive = drive;
    }
  }
  if (!any) line += text::kNoDrives;
  line += text::kDrivesEnd;
  const std::string dosdevices = world::DriveLinkFolder();
  if (free_drive < 0 || dosdevices.empty()) return line;
  const std::string link = dosdevices + "/" + char('a' + free_drive) + ":";
  return line + common::Text(text::kBecomesDrive) + common::Text{char('A' + free_drive), ':'} +
         common::Text(text::kWithLink) + common::cp850::FromUtf8(ShellQuoted(host_folder)) + " " +
         common::cp850::FromUtf8(ShellQuoted(link));
}

// Takes the first occurrence of `option` (any letter case, anywhere, also
// glued to other text) out of the tail; nothing is put in its place.
bool TakeOption(common::Text& tail, std::string_view option) {
  size_t found = common::InStr(common::LowerCase(tail), option);
  if (found == 0) return false;
  tail = common::Left(tail, found - 1) + common::Mid(tail, found + option.size());
  return true;
}

// Cuts characters `first` to `last` (from 1) out of the tail for a newer
// option, with one blank before them: each option given with a blank of its
// own leaves none behind, so that they combine in any order, where the
// blanks on either side of /nokill both stay.
void CutNewerOption(common::Text& tail, size_t first, size_t last) {
  if (first > 1 && tail[first - 2] == ' ') --first;
  tail = common::Left(tail, first - 1) + common::Mid(tail, last + 1);
}

bool TakeNewerOption(common::Text& tail, std::string_view option) {
  size_t found = common::InStr(common::LowerCase(tail), option);
  if (found == 0) return false;
  CutNewerOption(tail, found, found + option.size() - 1);
  return true;
}

// "/move:" or "/csv:" and the name after it, which ends at the next blank.
// Nothing when the option is not there.
std::optional<common::Text> TakeNamedOption(common::Text& tail, std::string_view option) {
  size_t found = common::InStr(common::LowerCase(tail), option);
  if (found == 0) return std::nullopt;
  size_t start = found + option.size();
  size_t blank = tail.find(' ', start - 1);
  size_t stop = blank == common::Text::npos ? tail.size() : blank;
  common::Text folder = tail.substr(start - 1, stop - (start - 1));
  CutNewerOption(tail, found, stop);
  return folder;
}

// The lines that end a command line the run cannot take (status 1, or 100
// for a host folder on no single drive): on the screen, and on standard
// error for a script that reads only that, once when both are the same
// terminal.
[[noreturn]] void RefuseCommandLine(std::initializer_list<common::Text> lines,
                                    int status = kRefusedStatus) {
  for (const common::Text& line : lines) report::ShowLine(line);
  if (!world::ErrorOutputIsScreen())
    for (const common::Text& line : lines) world::WriteErrorLine(line);
  run_end::EndRun(status);
}

[[noreturn]] void RefuseParameter(const common::Text& parameter) {
  RefuseCommandLine(
      {common::Text(text::kUnknownParameter) + parameter + common::Text(text::kNotKnown),
       common::Text(text::kSyntax)});
}

// A word that begins with a double quote and has a closing one is one
// folder, blanks included, and what follows the closing quote is the rest;
// otherwise the first blank ends the folder, and a quote is a character of
// it like any other.
void SplitFolderWord(const common::Text& tail, common::Text& folder, common::Text& rest) {
  size_t close = tail.starts_with('"') ? tail.find('"', 1) : common::Text::npos;
  if (close != common::Text::npos) {
    folder = tail.substr(1, close - 1);
    rest = tail.substr(close + 1);
    if (rest.starts_with(' ')) rest.erase(0, 1);
    return;
  }
  size_t blank = common::InStr(tail, " ");
  folder = blank > 0 ? common::Left(tail, blank - 1) : tail;
  rest = blank > 0 ? common::Mid(tail, blank + 1) : common::Text();
}

// One word of the shell's with a blank inside is one folder, as the quotes
// give it on a DOS command line. A word that holds a quote, a line end or an
// option of its own is joined as it is, and so read as it always was.
bool QuotedWhole(std::string_view argument, size_t first, size_t last) {
  if (first == std::string_view::npos) return false;
  if (argument.substr(first, last - first).find(' ') == std::string_view::npos) return false;
  if (argument.find_first_of(std::string_view("\"\r", 2)) != std::string_view::npos) return false;
  const common::Text lower = common::LowerCase(common::Text(argument));
  for (std::string_view option : kOptions)
    if (lower.find(option) != common::Text::npos) return false;
  return true;
}

}  // namespace

common::Text MakeCommandTail(const std::vector<std::string_view>& arguments) {
  common::Text joined;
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
  return common::cp850::FromUtf8(joined);
}

void AnswerHelpOrVersion(const std::vector<std::string_view>& arguments) {
  // Only these exact spellings: any other word keeps its old meaning as a
  // folder, so no existing command line changes.
  if (arguments.size() != 1) return;
  std::string_view only = arguments[0];
  if (std::find(std::begin(kHelpWords), std::end(kHelpWords), only) != std::end(kHelpWords)) {
    ShowBannerLine1();
    ShowBannerLine2();
    report::ShowLine(text::kSyntax);
    for (std::string_view line : text::kOptionLines) report::ShowLine(line);
    report::ShowLine(text::kAloneWords);
    using Lines = std::span<const std::string_view>;
    const Lines folder_lines =
        kWindowsBuild ? Lines(text::kCmdFolderLines) : Lines(text::kShellFolderLines);
    for (std::string_view line : folder_lines) report::ShowLine(line);
    for (std::string_view line : text::kStatusLines) report::ShowLine(line);
    for (std::string_view line : text::kEnvironmentLines) report::ShowLine(line);
    // The build names where its manual is: the manual page, or on Windows
    // the text beside the program.
    report::ShowLine(common::Text(text::kManual) + DATWACHT_MANUAL_HINT);
    run_end::EndRun(kNormalEndStatus);
  }
  if (only == kVersionWord) {
    ShowBannerLine2();
    ShowReleaseLine();
    run_end::EndRun(kNormalEndStatus);
  }
}

void StartUp(common::RunSettings& settings, std::string_view command_tail) {
  ShowBannerLine1();
  ShowBannerLine2();

  common::Text tail = ReadCommandTail(command_tail);
  const bool keep = TakeOption(tail, kKeepOption);
  settings.TestRun = TakeNewerOption(tail, kTestOption);
  std::optional<common::Text> move_folder = TakeNamedOption(tail, kMoveOption);
  if (move_folder) {
    if (move_folder->empty()) RefuseCommandLine({common::Text(text::kNoMoveFolder)});
    *move_folder = common::UpperCase(*move_folder);
    if (move_folder->back() != '\\') *move_folder += '\\';
    settings.MoveFolder = *move_folder;
  }
  if (std::optional<common::Text> csv_file = TakeNamedOption(tail, kCsvOption)) {
    if (csv_file->empty()) RefuseCommandLine({common::Text(text::kNoCsvFile)});
    settings.CsvFile = common::UpperCase(*csv_file);
  }
  settings.NoKill = keep;
  // A test run keeps every file, as /nokill does.
  settings.DeleteMode = !keep && !settings.TestRun;
  if (!settings.DeleteMode)
    report::ShowLine(text::kKeepsDefective);
  else if (move_folder)
    report::ShowLine(common::Text(text::kMovesDefective) + settings.MoveFolder +
                     common::Text(text::kMovedThere));
  else
    report::ShowLine(text::kDeletesDefective);
  // The record asked for is the one file a test run makes.
  if (settings.TestRun && !settings.CsvFile.empty())
    report::ShowLine(common::Text(text::kTestRunWithCsv) + settings.CsvFile +
                     common::Text(text::kTestRunWithCsvEnd));
  else if (settings.TestRun)
    report::ShowLine(text::kTestRun);

  size_t first = tail.find_first_not_of(' ');
  tail = first == common::Text::npos ? common::Text() : tail.substr(first);

  common::Text typed_folder, typed_rest;
  SplitFolderWord(tail, typed_folder, typed_rest);
  common::Text folder = common::UpperCase(typed_folder);
  const common::Text rest = common::UpperCase(typed_rest);
  // A host folder's DOS folder is known once the drives are. Any other word
  // that begins with "/" is a switch this program does not know ("/help"),
  // not a folder: it would be checked as one on the current drive.
  if (NamesHostFolder(typed_folder))
    settings.HostFolder = common::cp850::ToUtf8(typed_folder);
  else if (folder.starts_with('/'))
    RefuseParameter(folder);
  if (!rest.empty()) RefuseParameter(rest);
  if (!settings.HostFolder.empty()) return;

  if (folder.empty() || folder.back() != '\\') folder += '\\';
  settings.ScanFolder = folder;
  settings.FolderDrive =
      common::Mid(folder, 2, 1) == ":" ? common::Left(folder, 2) : common::Text();
  report::ShowLine(common::Text(text::kScanFolder) + settings.ScanFolder);
}

void ReachHostFolder(common::RunSettings& settings) {
  if (settings.HostFolder.empty()) return;
  const std::string host = world::ResolvedHostFolder(settings.HostFolder);
  // The drives with the deepest root that holds it. Where a subst made two
  // letters one, no guess: a letter the state files do not name would make
  // their good files foreign.
  std::vector<common::Text> held_by;
  size_t deepest = 0;
  for (int drive = 0; drive < 26; ++drive) {
    if (!world::IsDrive(drive)) continue;
    world::DosFolder found;
    found.drive = drive;
    const size_t depth = world::DriveRoot(drive).size();
    if (!world::DriveHolds(drive, host, found.names) || depth < deepest) continue;
    if (depth > deepest) held_by.clear();
    deepest = depth;
    common::Text folder = common::UpperCase(world::DosPathOf(found));
    if (folder.back() != '\\') folder += '\\';
    held_by.push_back(folder);
  }
  if (held_by.empty()) RefuseCommandLine({OffDrivesLine(host)}, kScanFolderMissingStatus);
  if (held_by.size() > 1) {
    common::Text line = common::Text(text::kHostFolder) + common::cp850::FromUtf8(host) +
                        common::Text(text::kOnDrives);
    for (const common::Text& folder : held_by) line += " " + folder;
    RefuseCommandLine({line + common::Text(text::kNameOne)}, kScanFolderMissingStatus);
  }
  const common::Text& folder = held_by.front();
  report::ShowLine(common::Text(text::kHostFolder) + common::cp850::FromUtf8(host) +
                   common::Text(text::kHostFolderIs) + folder);
  settings.HostFolder.clear();
  settings.ScanFolder = folder;
  settings.FolderDrive = common::Left(folder, 2);
  report::ShowLine(common::Text(text::kScanFolder) + settings.ScanFolder);
}

void CheckMoveFolder(common::RunSettings& settings) {
  if (settings.MoveFolder.empty()) return;
  std::optional<world::DosFolder> target = world::ExistingFolder(settings.MoveFolder);
  if (!target)
    RefuseCommandLine({common::Text(text::kMoveFolder) + settings.MoveFolder +
                       common::Text(text::kMoveFolderMissing)});
  std::optional<world::DosFolder> scan = world::ExistingFolder(settings.ScanFolder);
  if (scan && world::SameHostFolder(*scan, *target))
    RefuseCommandLine({common::Text(text::kMoveFolder) + settings.MoveFolder +
                       common::Text(text::kMoveFolderIsScanned)});
  // Named in full, as each file's line in the log names where it went.
  settings.MoveFolder = world::DosPathOf(*target);
  if (settings.MoveFolder.back() != '\\') settings.MoveFolder += '\\';
  // Held from now on: each move ends in the folder checked here.
  files::HoldMoveFolder(settings.MoveFolder);
}

void CheckCsvFile(const common::RunSettings& settings) {
  const common::Text& name = settings.CsvFile;
  if (name.empty()) return;
  auto refuse = [&](std::string_view why) {
    RefuseCommandLine({common::Text(text::kCsvFile) + name + common::Text(why)});
  };
  const world::DosName csv = world::LocateDosName(name);
  if (csv.state == world::NameState::kNoDrive || csv.state == world::NameState::kNoFolder)
    refuse(text::kCsvFileNoFolder);
  // A link is replaced, whatever it points to, as the log's is.
  if (csv.state == world::NameState::kFound &&
      (csv.host_name.empty() || (csv.is_folder && !world::NamesLink(name))))
    refuse(text::kCsvFileIsFolder);
  if (csv.state == world::NameState::kTooLong || !files::IsValidName(csv.last))
    refuse(text::kCsvFileBadName);
  if (csv.last.size() >= 4 && common::UpperCase(csv.last.substr(csv.last.size() - 4)) == ".DAT")
    refuse(text::kCsvFileIsStateFile);
  // Still the start directory: the log and the work file are made here.
  for (const common::Text& own : {common::Text(report::kLogFileName), listing::kWorkFile}) {
    const world::DosName file = world::LocateDosName(own);
    if (file.state != world::NameState::kFound && file.state != world::NameState::kMissing)
      continue;
    if (common::UpperCase(file.host_name) == common::UpperCase(csv.host_name) &&
        world::SameHostFolder(file.folder, csv.folder))
      refuse(text::kCsvFileIsOwnFile);
  }
}

}  // namespace app
