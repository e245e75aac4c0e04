#include "platform/shell/command_shell.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/console.h"
#include "platform/dos_world.h"
#include "platform/run_end.h"
#include "platform/shell/command_line.h"
#include "platform/shell/command_output.h"
#include "platform/shell/dir_listing.h"
#include "platform/shell/shell_texts.h"

namespace {

constexpr size_t kLongestLine = 124;

std::vector<Text>* g_record = nullptr;

// getenv("COMSPEC"), looked up on every command line: the first entry of
// the environment that starts so, with a byte or two looked at for most.
const char* Comspec() {
  constexpr std::string_view kEntry = "COMSPEC=";
  if (!environ) return nullptr;
  for (char** entry = environ; *entry; ++entry)
    if ((*entry)[0] == 'C' && (*entry)[1] == 'O' && (*entry)[2] == 'M' &&
        std::strncmp(*entry, kEntry.data(), kEntry.size()) == 0)
      return *entry + kEntry.size();
  return nullptr;
}

// Only an interpreter in this process shares the current drive and
// directory with the program; COMSPEC may name no other.
bool ComspecIsBuiltIn() {
  const char* comspec = Comspec();
  if (!comspec || !*comspec) return true;
  std::string_view path = comspec;
  size_t cut = path.find_last_of("\\/:");
  return UpperCase(cut == std::string_view::npos ? path : path.substr(cut + 1)) == "COMMAND.COM";
}

// Ctrl+C belongs to the command while it runs, whatever way it ends.
struct CommandScope {
  CommandScope() { EnterCommand(); }
  ~CommandScope() { LeaveCommand(); }
  CommandScope(const CommandScope&) = delete;
  CommandScope& operator=(const CommandScope&) = delete;
};

// The drive of "X:", or -1.
int DriveOfDesignator(std::string_view text) {
  if (text.size() != 2 || text[1] != ':') return -1;
  char letter = UpperChar(text[0]);
  return letter >= 'A' && letter <= 'Z' ? letter - 'A' : -1;
}

void Say(CommandOutput& output, std::string_view text) {
  WriteCommandLine(output, text);
}

void Say(CommandOutput& output, std::string_view text, std::string_view detail) {
  WriteCommandLine(output, Text(text) + Text(detail));
}

// A name Windows lets a folder have.
bool IsValidNewName(std::string_view name) {
  for (unsigned char c : name)
    if (c < 32 || std::string_view("\"*:<>?|").find(char(c)) != std::string_view::npos)
      return false;
  return true;
}

// Where a "cd" went. The same name, from the same current drive and folder
// of its drive, in an unchanged world, goes there again: the two "cd" lines
// around each checked file look nothing up after the first files.
struct CdMemo {
  uint64_t generation = 0;
  Text name;
  int current_drive = -1;
  DosFolder from;
  DosFolder to;
};

CdMemo g_cd_memos[2];
size_t g_next_cd_memo = 0;

bool SameFolder(const DosFolder& a, const DosFolder& b) {
  return a.drive == b.drive && a.names == b.names;
}

// The drive a name starts from, as LocateDosName takes it.
int DriveOfName(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':') {
    char letter = UpperChar(name[0]);
    if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  }
  return CurrentDrive();
}

void ChangeDirectory(const std::vector<Text>& arguments, CommandOutput& output) {
  if (arguments.size() > 1) return Say(output, shell_text::kTooManyParameters, arguments[1]);
  if (arguments.empty()) return Say(output, DosPathOf(CurrentFolder(CurrentDrive())));
  int drive = DriveOfDesignator(arguments[0]);
  if (drive >= 0) {
    if (!IsDrive(drive)) return Say(output, shell_text::kInvalidDrive);
    return Say(output, DosPathOf(CurrentFolder(drive)));
  }
  const Text& name = arguments[0];
  const DosFolder& from = CurrentFolder(DriveOfName(name));
  uint64_t generation = DosWorldGeneration();
  for (const CdMemo& memo : g_cd_memos) {
    if (memo.generation == generation && memo.current_drive == CurrentDrive() &&
        memo.name == name && SameFolder(memo.from, from))
      return SetCurrentFolder(memo.to);
  }
  CdMemo memo{0, name, CurrentDrive(), from, {}};
  DosName located = LocateDosName(name);
  if (located.state == NameState::kNoDrive) return Say(output, shell_text::kInvalidDrive);
  if (located.state != NameState::kFound || !located.is_folder)
    return Say(output, shell_text::kInvalidDirectory);
  memo.to = FolderOf(located);
  // Taken after the lookup, which may have read folders.
  memo.generation = DosWorldGeneration();
  SetCurrentFolder(memo.to);
  g_cd_memos[g_next_cd_memo] = std::move(memo);
  g_next_cd_memo = (g_next_cd_memo + 1) % std::size(g_cd_memos);
}

void MakeDirectory(const std::vector<Text>& arguments, CommandOutput& output) {
  if (arguments.empty()) return Say(output, shell_text::kParameterMissing);
  if (arguments.size() > 1) return Say(output, shell_text::kTooManyParameters, arguments[1]);
  DosName located = LocateDosName(arguments[0]);
  if (located.state == NameState::kNoDrive) return Say(output, shell_text::kInvalidDrive);
  if (located.state != NameState::kMissing || !IsValidNewName(located.last))
    return Say(output, shell_text::kCannotMakeFolder);
  // The name typed in CP850 becomes the host's UTF-8 name.
  std::string path = HostPathOf(located.folder, located.host_name);
  if (mkdir(path.c_str(), 0777) != 0) return Say(output, shell_text::kCannotMakeFolder);
  NoteFileCreated(path);
}

void SwitchDrive(int drive, CommandOutput& output) {
  if (!IsDrive(drive)) return Say(output, shell_text::kInvalidDrive);
  SetCurrentDrive(drive);
}

// "subst X: path": X: stands for the folder from now on. No deletion of
// substitutions: with a Wine prefix that would remove one of its drives.
void Substitute(const std::vector<Text>& arguments, CommandOutput& output) {
  if (arguments.empty()) return;
  if (arguments.size() != 2) return Say(output, shell_text::kWrongParameterCount);
  int drive = DriveOfDesignator(arguments[0]);
  if (drive < 0 || IsDrive(drive)) return Say(output, shell_text::kInvalidParameter, arguments[0]);
  if (arguments[1].starts_with("/"))
    return Say(output, shell_text::kInvalidParameter, arguments[1]);
  DosName target = LocateDosName(arguments[1]);
  if (target.state != NameState::kFound || !target.is_folder)
    return Say(output, shell_text::kPathNotFound, arguments[1]);
  if (!SubstituteDrive(drive, FolderOf(target)))
    Say(output, shell_text::kInvalidParameter, arguments[0]);
}

// A line taken apart. The run sends the same few lines for every file, so
// the last ones are kept as they were taken apart.
struct ParsedLine {
  bool made = false;
  Text line;
  CommandLine parsed;
};

ParsedLine g_parsed_lines[4];
size_t g_next_parsed_line = 0;

const CommandLine& ParsedOnce(const Text& line) {
  for (const ParsedLine& kept : g_parsed_lines)
    if (kept.made && kept.line == line) return kept.parsed;
  ParsedLine& slot = g_parsed_lines[g_next_parsed_line];
  g_next_parsed_line = (g_next_parsed_line + 1) % std::size(g_parsed_lines);
  slot = ParsedLine{true, line, ParseCommandLine(line)};
  return slot.parsed;
}

void RunCommand(const CommandLine& line, CommandOutput& output) {
  Text command = UpperCase(line.command);
  const std::vector<Text>& arguments = line.arguments;
  if (command.empty() && arguments.empty()) return;
  if (int drive = DriveOfDesignator(command); drive >= 0 && arguments.empty())
    return SwitchDrive(drive, output);
  if (command == "DIR") return ListDirectory(arguments, output);
  if (command == "CD" || command == "CHDIR") return ChangeDirectory(arguments, output);
  if (command == "MD" || command == "MKDIR") return MakeDirectory(arguments, output);
  if (command == "SUBST") return Substitute(arguments, output);
  // No network connections exist in this world.
  if (command == "NET" && !arguments.empty() && UpperCase(arguments[0]) == "USE") {
    if (arguments.size() > 1) Say(output, shell_text::kNoNetworkConnection);
    return;
  }
  Say(output, shell_text::kUnknownCommand);
}

}  // namespace

void CommandShell(const Text& line) {
  BreakCheck();
  if (line.size() > kLongestLine) RaiseRunTimeError(RunTimeErrorNumber::kIllegalFunctionCall);
  if (!ComspecIsBuiltIn()) RaiseRunTimeError(RunTimeErrorNumber::kIllegalFunctionCall);
  if (g_record) g_record->push_back(line);
  const CommandLine& parsed = ParsedOnce(line);
  CommandScope scope;
  CommandOutput output;
  if (parsed.piped) return Say(output, shell_text::kUnknownCommand);
  if (parsed.redirected && !RedirectCommandOutput(output, parsed.output, parsed.append))
    return WriteScreenLine(shell_text::kCannotCreateFile);
  RunCommand(parsed, output);
}

void RecordCommands(std::vector<Text>* sink) {
  g_record = sink;
}

bool LeadsToCurrentFolder(const Text& folder) {
  CommandLine parsed = ParseCommandLine("cd " + folder);
  if (parsed.piped || parsed.arguments.size() != 1 || DriveOfDesignator(parsed.arguments[0]) >= 0)
    return false;
  DosName located = LocateDosName(parsed.arguments[0]);
  return located.state == NameState::kFound && located.is_folder &&
         SameFolder(FolderOf(located), CurrentFolder(CurrentDrive()));
}
