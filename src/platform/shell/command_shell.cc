#include "platform/shell/command_shell.h"

#include <array>
#include <optional>

#include "platform/host/host_folders.h"
#include "platform/host/host_paths.h"
#include "platform/run_end/break_flag.h"
#include "platform/run_end/run_time_error.h"
#include "platform/shell/command_line.h"
#include "platform/shell/command_output.h"
#include "platform/shell/dir_listing.h"
#include "platform/shell/shell_texts.h"
#include "platform/world/console.h"
#include "platform/world/dos_world.h"
#include "platform/world/drive_map.h"

namespace shell {

namespace {

constexpr size_t kLongestLine = 124;

std::vector<common::Text>* g_record = nullptr;

// The folder the last "dir" listed; none when it named no folder.
std::optional<world::DosFolder> g_listed_folder;

// Ctrl+C belongs to the command while it runs, whatever way it ends.
struct CommandScope {
  CommandScope() { run_end::EnterCommand(); }
  ~CommandScope() { run_end::LeaveCommand(); }
  CommandScope(const CommandScope&) = delete;
  CommandScope& operator=(const CommandScope&) = delete;
};

void Say(CommandOutput& output, std::string_view text) {
  WriteCommandLine(output, text);
}

void Say(CommandOutput& output, std::string_view text, std::string_view detail) {
  WriteCommandLine(output, common::Text(text) + common::Text(detail));
}

// A name Windows lets a folder have.
bool IsValidNewName(std::string_view name) {
  for (unsigned char c : name)
    if (c < 32 || std::string_view("\"*:<>?|").find(char(c)) != std::string_view::npos)
      return false;
  return true;
}

bool SameFolder(const world::DosFolder& a, const world::DosFolder& b) {
  return a.drive == b.drive && a.names == b.names;
}

// What a line asks for, decided when it is taken apart.
enum class Command { kNone, kSwitchDrive, kDir, kCd, kMd, kSubst, kNetUse, kUnknown };

// Where a "cd" went. The same "cd", from the same current drive and folder
// of its drive, while DosWorldGeneration stands still, goes there again.
struct CdTarget {
  bool known = false;
  uint64_t generation = 0;
  int current_drive = -1;
  world::DosFolder from;
  world::DosFolder to;
};

// A line taken apart once. The run sends the same few lines around every
// file, so that after the first files they are neither parsed nor looked
// up again.
struct PreparedLine {
  bool made = false;
  common::Text line;
  CommandLine parsed;
  Command command = Command::kNone;
  int drive = -1;               // for kSwitchDrive
  bool output_nowhere = false;  // redirected to NUL
  CdTarget cd;
};

Command CommandOf(const CommandLine& line) {
  common::Text command = common::UpperCase(line.command);
  const std::vector<common::Text>& arguments = line.arguments;
  if (command.empty() && arguments.empty()) return Command::kNone;
  if (world::DriveOfDesignator(command) >= 0 && arguments.empty()) return Command::kSwitchDrive;
  if (command == "DIR") return Command::kDir;
  if (command == "CD" || command == "CHDIR") return Command::kCd;
  if (command == "MD" || command == "MKDIR") return Command::kMd;
  if (command == "SUBST") return Command::kSubst;
  if (command == "NET" && !arguments.empty() && common::UpperCase(arguments[0]) == "USE")
    return Command::kNetUse;
  return Command::kUnknown;
}

// Kept for the world they were made in, with the folder listed.
std::array<PreparedLine, 4> g_prepared_lines;
size_t g_next_prepared_line = 0;
// The lines come round in order: the one after the last found is looked at first.
size_t g_last_found_line = 0;
uint64_t g_lines_world = 0;

// Nothing of a world before is taken for this one's; asked once it started.
void ForgetLinesOfWorldsBefore() {
  if (g_lines_world == world::DosWorldNumber()) return;
  g_lines_world = world::DosWorldNumber();
  g_prepared_lines = {};
  g_next_prepared_line = 0;
  g_last_found_line = 0;
  g_listed_folder.reset();
}

PreparedLine& PreparedOnce(const common::Text& line) {
  const size_t count = g_prepared_lines.size();
  for (size_t step = 1; step <= count; ++step) {
    const size_t i = (g_last_found_line + step) % count;
    PreparedLine& kept = g_prepared_lines[i];
    if (kept.made && kept.line == line) {
      g_last_found_line = i;
      return kept;
    }
  }
  g_last_found_line = g_next_prepared_line;
  PreparedLine& slot = g_prepared_lines[g_next_prepared_line];
  g_next_prepared_line = (g_next_prepared_line + 1) % g_prepared_lines.size();
  slot = PreparedLine();
  slot.made = true;
  slot.line = line;
  slot.parsed = ParseCommandLine(line);
  slot.command = CommandOf(slot.parsed);
  if (slot.command == Command::kSwitchDrive)
    slot.drive = world::DriveOfDesignator(slot.parsed.command);
  slot.output_nowhere = slot.parsed.redirected && NamesNullDevice(slot.parsed.output);
  return slot;
}

void ChangeDirectory(PreparedLine& prepared, CommandOutput& output) {
  const std::vector<common::Text>& arguments = prepared.parsed.arguments;
  for (size_t i = 0; i < arguments.size(); ++i)
    if (prepared.parsed.switches[i]) return Say(output, text::kInvalidSwitch, arguments[i]);
  if (arguments.size() > 1) return Say(output, text::kTooManyParameters, arguments[1]);
  if (arguments.empty())
    return Say(output, world::DosPathOf(world::CurrentFolder(world::CurrentDrive())));
  int drive = world::DriveOfDesignator(arguments[0]);
  if (drive >= 0) {
    if (!world::IsDrive(drive)) return Say(output, text::kInvalidDrive);
    return Say(output, world::DosPathOf(world::CurrentFolder(drive)));
  }
  const common::Text& name = arguments[0];
  const world::DosFolder& from = world::CurrentFolder(world::DriveOfName(name));
  CdTarget& cd = prepared.cd;
  if (cd.known && cd.generation == world::DosWorldGeneration() &&
      cd.current_drive == world::CurrentDrive() && SameFolder(cd.from, from))
    return world::SetCurrentFolder(cd.to);
  cd.known = false;
  world::DosName located = world::LocateDosName(name);
  if (located.state == world::NameState::kNoDrive) return Say(output, text::kInvalidDrive);
  if (located.state != world::NameState::kFound || !located.is_folder)
    return Say(output, text::kInvalidDirectory);
  // The generation is taken after the lookup, which may have read folders.
  cd = CdTarget{true, world::DosWorldGeneration(), world::CurrentDrive(), from,
                world::FolderOf(located)};
  world::SetCurrentFolder(cd.to);
}

void MakeDirectory(const std::vector<common::Text>& arguments, CommandOutput& output) {
  if (arguments.empty()) return Say(output, text::kParameterMissing);
  if (arguments.size() > 1) return Say(output, text::kTooManyParameters, arguments[1]);
  world::DosName located = world::LocateDosName(arguments[0]);
  if (located.state == world::NameState::kNoDrive) return Say(output, text::kInvalidDrive);
  if (located.state != world::NameState::kMissing || !IsValidNewName(located.last))
    return Say(output, text::kCannotMakeFolder);
  // The name typed in CP850 becomes the host's UTF-8 name.
  std::string path = host::JoinHostPath(std::move(located.host_folder), located.host_name);
  if (!host::MakeHostFolder(path)) return Say(output, text::kCannotMakeFolder);
  world::NoteFolderCreated(path);
}

void SwitchDrive(int drive, CommandOutput& output) {
  if (!world::IsDrive(drive)) return Say(output, text::kInvalidDrive);
  world::SetCurrentDrive(drive);
}

// "subst X: path": X: stands for the folder from now on. No deletion of
// substitutions: with a Wine prefix that would remove one of its drives.
void Substitute(const std::vector<common::Text>& arguments, CommandOutput& output) {
  if (arguments.empty()) return;
  if (arguments.size() != 2) return Say(output, text::kWrongParameterCount);
  int drive = world::DriveOfDesignator(arguments[0]);
  if (drive < 0 || world::IsDrive(drive)) return Say(output, text::kInvalidParameter, arguments[0]);
  if (arguments[1].starts_with("/")) return Say(output, text::kInvalidParameter, arguments[1]);
  world::DosName target = world::LocateDosName(arguments[1]);
  if (target.state != world::NameState::kFound || !target.is_folder)
    return Say(output, text::kPathNotFound, arguments[1]);
  if (!world::SubstituteDrive(drive, world::FolderOf(target)))
    Say(output, text::kInvalidParameter, arguments[0]);
}

// "net use X: /DELETE"; without a letter, "net use" only lists, and there
// is nothing to list.
void CancelConnection(const std::vector<common::Text>& arguments, CommandOutput& output) {
  if (arguments.size() < 2) return;
  int drive = world::DriveOfDesignator(arguments[1]);
  bool deleting = arguments.size() == 3 && (common::UpperCase(arguments[2]) == "/DELETE" ||
                                            common::UpperCase(arguments[2]) == "/D");
  if (drive < 0 || !deleting || !world::CancelNetworkConnection(drive))
    return Say(output, text::kNoNetworkConnection);
  Say(output, common::Text(arguments[1]), text::kConnectionDeleted);
}

void RunCommand(PreparedLine& prepared, CommandOutput& output, ListingReader reader) {
  const std::vector<common::Text>& arguments = prepared.parsed.arguments;
  switch (prepared.command) {
    case Command::kNone:
      return;
    case Command::kSwitchDrive:
      return SwitchDrive(prepared.drive, output);
    case Command::kDir:
      g_listed_folder = ListDirectory(prepared.parsed, output, reader);
      return;
    case Command::kCd:
      return ChangeDirectory(prepared, output);
    case Command::kMd:
      return MakeDirectory(arguments, output);
    case Command::kSubst:
      return Substitute(arguments, output);
    case Command::kNetUse:
      return CancelConnection(arguments, output);
    case Command::kUnknown:
      break;
  }
  Say(output, text::kUnknownCommand);
}

}  // namespace

void CommandShell(const common::Text& line, ListingReader reader) {
  run_end::BreakCheck();
  if (line.size() > kLongestLine)
    run_end::RaiseRunTimeError(run_end::RunTimeErrorNumber::kIllegalFunctionCall);
  if (!world::ComspecIsBuiltIn())
    run_end::RaiseRunTimeError(run_end::RunTimeErrorNumber::kIllegalFunctionCall);
  ForgetLinesOfWorldsBefore();
  if (g_record) g_record->push_back(line);
  PreparedLine& prepared = PreparedOnce(line);
  const CommandLine& parsed = prepared.parsed;
  // A "dir" never carried out (a pipe, an output file that cannot be made)
  // leaves no folder listed.
  if (prepared.command == Command::kDir) g_listed_folder.reset();
  CommandScope scope;
  CommandOutput output;
  if (parsed.piped) return Say(output, text::kUnknownCommand);
  if (prepared.output_nowhere)
    output.target = CommandOutput::Target::kNowhere;
  else if (parsed.redirected && !RedirectCommandOutput(output, parsed.output, parsed.append))
    return world::WriteScreenLine(text::kCannotCreateFile);
  RunCommand(prepared, output, reader);
}

void RecordCommands(std::vector<common::Text>* sink) {
  g_record = sink;
}

bool LeadsToCurrentFolder(const common::Text& folder) {
  CommandLine parsed = ParseCommandLine("cd " + folder);
  if (parsed.piped || parsed.arguments.size() != 1 ||
      world::DriveOfDesignator(parsed.arguments[0]) >= 0)
    return false;
  world::DosName located = world::LocateDosName(parsed.arguments[0]);
  return located.state == world::NameState::kFound && located.is_folder &&
         SameFolder(world::FolderOf(located), world::CurrentFolder(world::CurrentDrive()));
}

bool InListedFolder() {
  if (!g_listed_folder) return false;
  ForgetLinesOfWorldsBefore();
  return g_listed_folder &&
         SameFolder(*g_listed_folder, world::CurrentFolder(world::CurrentDrive()));
}

}  // namespace shell
