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

namespace shell {

namespace {

struct Totals {
  int64_t files = 0;
  int64_t bytes = 0;
  int64_t folders = 0;
};

// Right-aligned in `width`, and apart from what stands before it.
common::Text PadLeft(std::string_view text, size_t width) {
  common::Text padded(text.size() >= width ? 1 : width - text.size(), ' ');
  padded.append(text);
  return padded;
}

void WriteHeader(CommandOutput& output, int drive, const common::Text& path) {
  WriteCommandLine(output, "");
  WriteCommandLine(output, VolumeLine(drive));
  WriteCommandLine(output, common::Text(text::kSerialNumber) + SerialNumber(drive));
  WriteCommandLine(output, " " + common::Text(text::kDirectoryOf) + path);
  WriteCommandLine(output, "");
}

void WriteFooter(CommandOutput& output, const Totals& totals, const std::string& host_folder) {
  common::Text files = PadLeft(std::to_string(totals.files), 9) + common::Text(text::kFiles);
  WriteCommandLine(output, files + PadLeft(Grouped(totals.bytes), 14) + common::Text(text::kBytes));
  common::Text folders = PadLeft(std::to_string(totals.folders), 9) + common::Text(text::kFolders);
  WriteCommandLine(output, folders + PadLeft(Grouped(host::HostFreeBytes(host_folder)), 8) +
                               common::Text(text::kBytesFree));
}

// "." and ".." of a folder below a root: the folder and its parent.
void ListDots(CommandOutput& output, const world::DosFolder& folder, std::string_view pattern,
              Totals& totals) {
  world::DosFolder parent = folder;
  parent.names.pop_back();
  const std::pair<std::string_view, const world::DosFolder*> dots[] = {{".", &folder},
                                                                       {"..", &parent}};
  for (const auto& [name, which] : dots) {
    if (!MatchesPattern(pattern, name)) continue;
    host::HostStatus status;
    host::StatHostPath(world::HostPathOf(*which), true, &status);
    WriteCommandLine(output, EntryLine(name, FolderField(), status.changed.seconds, name));
    ++totals.folders;
  }
}

// Whether each entry matches `pattern`, by its alias or its long name.
std::vector<bool> EntriesMatching(const folder_cache::FolderListing& entries,
                                  std::string_view pattern) {
  std::vector<bool> matching(entries.size());
  for (size_t i = 0; i < entries.size(); ++i)
    matching[i] = MatchesPattern(pattern, entries[i].short_name) ||
                  MatchesPattern(pattern, entries[i].long_name);
  return matching;
}

// The arguments "dir" takes: a name at most, and no switch. Otherwise the
// answer is written and false returned.
bool TakesArguments(const CommandLine& command, CommandOutput& output) {
  const std::vector<common::Text>& names = command.arguments;
  for (size_t i = 0; i < names.size(); ++i)
    if (command.switches[i]) {
      WriteCommandLine(output, common::Text(text::kInvalidSwitch) + names[i]);
      return false;
    }
  if (names.size() > 1) {
    WriteCommandLine(output, common::Text(text::kTooManyParameters) + names[1]);
    return false;
  }
  return true;
}

// The folder a listing lists, and the pattern its entries must match.
struct ListedFolder {
  world::DosFolder folder;
  common::Text pattern = "*.*";
};

// What `name` lists: a folder, or the entries of its folder that match its
// last part. A name on no drive or in no folder gets its answer and none.
std::optional<ListedFolder> FindListedFolder(const common::Text& name, CommandOutput& output) {
  const world::DosName located = world::LocateDosName(name);
  if (located.state == world::NameState::kNoDrive) {
    WriteCommandLine(output, text::kInvalidDrive);
    return std::nullopt;
  }
  if (located.state == world::NameState::kFound && located.is_folder)
    return ListedFolder{world::FolderOf(located)};
  if (located.state == world::NameState::kFound || located.state == world::NameState::kMissing)
    return ListedFolder{located.folder, located.last};
  common::Text path = world::DosPathOf(located.folder);
  if (!located.missing.empty()) {
    if (path.back() != '\\') path += '\\';
    path += located.missing;
  }
  WriteHeader(output, located.folder.drive, path);
  WriteCommandLine(output, text::kFileNotFound);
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
bool FactsOf(const folder_cache::FolderEntry& entry, const read_ahead::ReadAheadLook* ahead,
             host::HostFolder held, std::string& name, EntryFacts& facts) {
  if (entry.status_known) {
    facts = {entry.is_folder, entry.size, entry.changed};
    return true;
  }
  if (ahead) {
    facts = {ahead->kind == host::HostKind::kFolder, ahead->size, ahead->changed};
    return true;
  }
  name = entry.host_name;
  host::HostStatus info;
  if (host::StatHostName(held, name.c_str(), true, &info) != host::HostError::kNone &&
      host::StatHostName(held, name.c_str(), false, &info) != host::HostError::kNone)
    return false;
  facts = {info.kind == host::HostKind::kFolder, info.size, info.changed.seconds};
  return true;
}

// The lines of the entries that match `pattern`, counted into `totals`,
// until Ctrl+C cuts the listing short; read ahead for the check.
void ListEntries(CommandOutput& output, const std::string& host, std::string_view pattern,
                 uint64_t readings_before, ListingReader reader, Totals& totals) {
  const folder_cache::FolderListing entries =
      folder_cache::ListFolderEntries(host, readings_before);
  const std::vector<bool> matching = EntriesMatching(entries, pattern);
  // Each entry is looked up from its folder, not by its whole path; the
  // handle is taken after the reading, which may have found the folder made
  // anew. The files the run then opens from the folder share it.
  bool opened_now = false;
  host::HostFolder held = files::FolderHandle(host, &opened_now);
  // The files of the check's listing are read ahead; their status comes
  // from the threads that do it, looked at while the listing is made.
  ListingReadAhead ahead(reader, host, entries, matching, held);
  std::string name;
  const common::Text folder_field = FolderField();
  common::Text size_field;
  common::Text line;
  LocalTimes times;
  EntryFacts facts;
  for (size_t i = 0; i < entries.size(); ++i) {
    const folder_cache::FolderEntry entry = entries[i];
    // Ctrl+C belongs to the command: it cuts the listing short.
    if (run_end::CommandBreakRequested()) break;
    const read_ahead::ReadAheadLook* looked = ahead.StatusOf(i);
    if (!matching[i]) continue;
    if (held == host::HostFolder::kNone) continue;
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

std::optional<world::DosFolder> ListDirectory(const CommandLine& command, CommandOutput& output,
                                              ListingReader reader) {
  // The entries show what a reading made for this listing found; one made
  // before, even while the name was looked up, may be out of date.
  const uint64_t readings_before = folder_cache::FolderHostReadings();
  if (!TakesArguments(command, output)) return std::nullopt;
  std::optional<ListedFolder> listed =
      FindListedFolder(command.arguments.empty() ? common::Text() : command.arguments[0], output);
  if (!listed) return std::nullopt;
  const world::DosFolder& folder = listed->folder;
  WriteHeader(output, folder.drive, world::DosPathOf(folder));

  const std::string host = world::HostPathOf(folder);
  Totals totals;
  if (!folder.names.empty()) ListDots(output, folder, listed->pattern, totals);
  ListEntries(output, host, listed->pattern, readings_before, reader, totals);
  if (run_end::CommandBreakRequested()) return std::nullopt;
  if (totals.files == 0 && totals.folders == 0)
    WriteCommandLine(output, text::kFileNotFound);
  else
    WriteFooter(output, totals, host);
  return std::move(listed->folder);
}

}  // namespace shell
