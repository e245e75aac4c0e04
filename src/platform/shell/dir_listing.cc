#include "platform/shell/dir_listing.h"

#include <string>
#include <utility>

#include "platform/files/folder_handle.h"
#include "platform/folder_cache/folder_cache.h"
#include "platform/host/host_files.h"
#include "platform/host/host_folders.h"
#include "platform/run_end/break_flag.h"
#include "platform/shell/dir_entry_line.h"
#include "platform/shell/dir_numbers.h"
#include "platform/shell/dir_pattern.h"
#include "platform/shell/dir_read_ahead.h"
#include "platform/shell/dir_volume.h"
#include "platform/shell/shell_texts.h"
#include "platform/world/dos_world.h"

namespace {

struct Totals {
  int64_t files = 0;
  int64_t bytes = 0;
  int64_t folders = 0;
};

// Right-aligned in `width`, and apart from what stands before it.
Text PadLeft(std::string_view text, size_t width) {
  Text padded(text.size() >= width ? 1 : width - text.size(), ' ');
  padded.append(text);
  return padded;
}

void WriteHeader(CommandOutput& output, int drive, const Text& path) {
  WriteCommandLine(output, "");
  WriteCommandLine(output, VolumeLine(drive));
  WriteCommandLine(output, Text(shell_text::kSerialNumber) + SerialNumber(drive));
  WriteCommandLine(output, " " + Text(shell_text::kDirectoryOf) + path);
  WriteCommandLine(output, "");
}

void WriteFooter(CommandOutput& output, const Totals& totals, const std::string& host_folder) {
  Text files = PadLeft(std::to_string(totals.files), 9) + Text(shell_text::kFiles);
  WriteCommandLine(output, files + PadLeft(Grouped(totals.bytes), 14) + Text(shell_text::kBytes));
  Text folders = PadLeft(std::to_string(totals.folders), 9) + Text(shell_text::kFolders);
  WriteCommandLine(output, folders + PadLeft(Grouped(HostFreeBytes(host_folder)), 8) +
                               Text(shell_text::kBytesFree));
}

// "." and ".." of a folder below a root: the folder and its parent.
void ListDots(CommandOutput& output, const DosFolder& folder, std::string_view pattern,
              Totals& totals) {
  DosFolder parent = folder;
  parent.names.pop_back();
  const std::pair<std::string_view, const DosFolder*> dots[] = {{".", &folder}, {"..", &parent}};
  for (const auto& [name, which] : dots) {
    if (!MatchesPattern(pattern, name)) continue;
    HostStatus status;
    StatHostPath(HostPathOf(*which), true, &status);
    WriteCommandLine(output, EntryLine(name, FolderField(), status.changed.seconds, name));
    ++totals.folders;
  }
}

// Whether each entry matches `pattern`, by its alias or its long name.
std::vector<bool> EntriesMatching(const FolderListing& entries, std::string_view pattern) {
  std::vector<bool> matching(entries.size());
  for (size_t i = 0; i < entries.size(); ++i)
    matching[i] = MatchesPattern(pattern, entries[i].short_name) ||
                  MatchesPattern(pattern, entries[i].long_name);
  return matching;
}

// The arguments "dir" takes: a name at most, and no switch. Otherwise the
// answer is written and false returned.
bool TakesArguments(const CommandLine& command, CommandOutput& output) {
  const std::vector<Text>& names = command.arguments;
  for (size_t i = 0; i < names.size(); ++i)
    if (command.switches[i]) {
      WriteCommandLine(output, Text(shell_text::kInvalidSwitch) + names[i]);
      return false;
    }
  if (names.size() > 1) {
    WriteCommandLine(output, Text(shell_text::kTooManyParameters) + names[1]);
    return false;
  }
  return true;
}

// The folder a listing lists, and the pattern its entries must match.
struct ListedFolder {
  DosFolder folder;
  Text pattern = "*.*";
};

// What `name` lists: a folder, or the entries of its folder that match its
// last part. A name on no drive or in no folder gets its answer and none.
std::optional<ListedFolder> FindListedFolder(const Text& name, CommandOutput& output) {
  const DosName located = LocateDosName(name);
  if (located.state == NameState::kNoDrive) {
    WriteCommandLine(output, shell_text::kInvalidDrive);
    return std::nullopt;
  }
  if (located.state == NameState::kFound && located.is_folder)
    return ListedFolder{FolderOf(located)};
  if (located.state == NameState::kFound || located.state == NameState::kMissing)
    return ListedFolder{located.folder, located.last};
  Text path = DosPathOf(located.folder);
  if (!located.missing.empty()) {
    if (path.back() != '\\') path += '\\';
    path += located.missing;
  }
  WriteHeader(output, located.folder.drive, path);
  WriteCommandLine(output, shell_text::kFileNotFound);
  return std::nullopt;
}

// What an entry's line shows of it.
struct EntryFacts {
  bool is_folder = false;
  int64_t size = 0;
  int64_t changed = 0;
};

// From the reading, else from the read-ahead's look (`ahead`, when there is
// one), else from the held folder; false when the host does not tell.
// `name` is reused.
bool FactsOf(const FolderEntry& entry, const ReadAheadLook* ahead, HostFolder held,
             std::string& name, EntryFacts& facts) {
  if (entry.status_known) {
    facts = {entry.is_folder, entry.size, entry.changed};
    return true;
  }
  if (ahead) {
    facts = {ahead->kind == HostKind::kFolder, ahead->size, ahead->changed};
    return true;
  }
  name = entry.host_name;
  HostStatus info;
  if (StatHostName(held, name.c_str(), true, &info) != HostError::kNone &&
      StatHostName(held, name.c_str(), false, &info) != HostError::kNone)
    return false;
  facts = {info.kind == HostKind::kFolder, info.size, info.changed.seconds};
  return true;
}

// The lines of the entries that match `pattern`, counted into `totals`,
// until Ctrl+C cuts the listing short; read ahead for the check.
void ListEntries(CommandOutput& output, const std::string& host, std::string_view pattern,
                 uint64_t readings_before, ListingReader reader, Totals& totals) {
  const FolderListing entries = ListFolderEntries(host, readings_before);
  const std::vector<bool> matching = EntriesMatching(entries, pattern);
  // Each entry is looked up from its folder, not by its whole path; the
  // handle is taken after the reading, which may have found the folder made
  // anew. The files the run then opens from the folder share it.
  bool opened_now = false;
  HostFolder held = FolderHandle(host, &opened_now);
  // The files of the check's listing are read ahead; their status comes
  // from the threads that do it, looked at while the listing is made.
  ListingReadAhead ahead(reader, host, entries, matching, held);
  std::string name;
  const Text folder_field = FolderField();
  Text size_field;
  Text line;
  LocalTimes times;
  EntryFacts facts;
  for (size_t i = 0; i < entries.size(); ++i) {
    const FolderEntry entry = entries[i];
    // Ctrl+C belongs to the command: it cuts the listing short.
    if (CommandBreakRequested()) break;
    const ReadAheadLook* looked = ahead.StatusOf(i);
    if (!matching[i]) continue;
    if (held == HostFolder::kNone) continue;
    if (!FactsOf(entry, looked, held, name, facts)) continue;
    if (facts.is_folder) {
      BuildEntryLine(line, entry.short_name, folder_field, times.Of(facts.changed),
                     entry.long_name);
      ++totals.folders;
    } else {
      BuildFileField(size_field, facts.size);
      BuildEntryLine(line, entry.short_name, size_field, times.Of(facts.changed), entry.long_name);
      ++totals.files;
      totals.bytes += facts.size;
    }
    WriteCommandLine(output, line);
  }
}

}  // namespace

std::optional<DosFolder> ListDirectory(const CommandLine& command, CommandOutput& output,
                                       ListingReader reader) {
  // The entries show what a reading made for this listing found; one made
  // before, even while the name was looked up, may be out of date.
  const uint64_t readings_before = FolderHostReadings();
  if (!TakesArguments(command, output)) return std::nullopt;
  std::optional<ListedFolder> listed =
      FindListedFolder(command.arguments.empty() ? Text() : command.arguments[0], output);
  if (!listed) return std::nullopt;
  const DosFolder& folder = listed->folder;
  WriteHeader(output, folder.drive, DosPathOf(folder));

  const std::string host = HostPathOf(folder);
  Totals totals;
  if (!folder.names.empty()) ListDots(output, folder, listed->pattern, totals);
  ListEntries(output, host, listed->pattern, readings_before, reader, totals);
  if (CommandBreakRequested()) return std::nullopt;
  if (totals.files == 0 && totals.folders == 0)
    WriteCommandLine(output, shell_text::kFileNotFound);
  else
    WriteFooter(output, totals, host);
  return std::move(listed->folder);
}
