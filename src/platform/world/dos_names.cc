// DOS names to host paths: one walk from where a name starts, part by part,
// that every lookup takes. A plain name in the current folder, the name of
// each checked file, is the walk's shortest case: it starts from the
// current folder's path made once, and copies nothing of it.
#include <array>
#include <cstddef>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>

#include "common/cp850.h"
#include "platform/folder_cache/folder_cache.h"
#include "platform/folder_cache/name_forms.h"
#include "platform/host/host_folders.h"
#include "platform/host/host_paths.h"
#include "platform/host/host_roots.h"
#include "platform/run_end/run_time_error.h"
#include "platform/world/dos_world.h"
#include "platform/world/drive_map.h"
#include "platform/world/world_state.h"

namespace world {

using state::EnsureStarted;
using state::g_world;

namespace {

// Windows' longest path less its closing zero, and the host's longest name.
constexpr size_t kLongestPath = 259;
constexpr size_t kLongestHostName = 255;

// Only the backslash: to the interpreter "/" starts a switch, and a name
// that holds one names nothing, so that "dir" and "cd" agree on "/H\\".
bool IsSeparator(char c) {
  return c == '\\';
}

// Whether a name starts with a drive letter and its colon.
bool NamesDrive(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' && DriveOfLetter(name[0]) >= 0;
}

// Windows drops trailing blanks and dots from a name: "KAZAA." is KAZAA.
std::string_view Trimmed(std::string_view part) {
  size_t end = part.find_last_not_of(" .");
  return end == std::string_view::npos ? std::string_view() : part.substr(0, end + 1);
}

using Parts = std::pmr::vector<std::string_view>;

// The typed parts from `first` on, for the header of a folder not found.
common::Text JoinParts(const Parts& parts, size_t first, size_t end) {
  common::Text joined;
  for (size_t i = first; i < end; ++i) {
    if (!joined.empty()) joined += '\\';
    joined.append(parts[i]);
  }
  return joined;
}

// The parts of a name between its separators; empty ones are left out.
void SplitParts(std::string_view rest, Parts& parts) {
  for (size_t at = 0; at <= rest.size();) {
    size_t end = at;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    if (end > at) parts.push_back(rest.substr(at, end - at));
    at = end + 1;
  }
}

// The size of a DOS path counted part by part: "E:\" and the parts with a
// backslash between them.
struct DosPathSize {
  size_t parts = 0;
  size_t sum = 0;
  size_t Total() const { return 3 + sum + (parts > 0 ? parts - 1 : 0); }
};

// A name's walk. It stands on the folder the name starts from (the drive's
// current folder, or its root) and copies that folder and its path only
// when a part leads elsewhere; the fields are read right after the walk,
// before any other folder is looked at.
struct NameWalk {
  NameWalk() = default;
  NameWalk(const NameWalk&) = delete;
  NameWalk& operator=(const NameWalk&) = delete;

  NameState state = NameState::kNoDrive;
  int drive = 0;
  // The folder reached and its host path.
  const DosFolder* folder = nullptr;
  const std::string* host = nullptr;
  // The last part: the entry's host name, or `made`, the name to create;
  // empty when the name ends at `folder` itself.
  std::string_view host_name;
  std::string made;
  bool is_folder = false;
  bool is_plain_file = false;
  std::string_view last;  // as typed
  common::Text missing;   // for kNoFolder (see DosName)

  // The folder reached, to be changed: a copy from here on.
  DosFolder& OwnFolder() {
    if (folder != &own_folder) {
      own_folder = *folder;
      folder = &own_folder;
    }
    if (host != &own_host) {
      own_host = *host;
      host = &own_host;
    }
    return own_folder;
  }
  DosFolder own_folder;
  std::string own_host;
};

// The name's last part: the entry found for it, or the name to make.
void TakeLastPart(NameWalk& walk, const std::optional<folder_cache::FolderEntry>& entry,
                  std::string_view wanted) {
  if (entry) {
    walk.host_name = entry->host_name;
    walk.is_folder = entry->is_folder;
    walk.is_plain_file = entry->is_plain_file;
  } else {
    walk.state = NameState::kMissing;
    walk.made = common::cp850::ToUtf8(wanted);
    walk.host_name = walk.made;
    walk.is_folder = false;
  }
}

// Follows the parts down from `walk.folder`, keeping the path's size; false,
// with kNoFolder, where a folder on the way is missing. `size` counts each
// part the way the name reaches it: a folder it starts from by its long
// names, a typed part (an alias too) as typed.
bool WalkParts(NameWalk& walk, const Parts& parts, bool names_folder, DosPathSize& size) {
  // The sizes of the parts walked down, which ".." takes back; below them
  // lie the folders the name started from.
  std::array<std::byte, 512> scratch;
  std::pmr::monotonic_buffer_resource arena(scratch.data(), scratch.size());
  std::pmr::vector<size_t> walked(&arena);
  walked.reserve(32);
  // How many of the folder's names are still those the name started from.
  size_t held = walk.folder->names.size();
  walk.state = NameState::kFound;
  walk.is_folder = true;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string_view part = parts[i];
    bool last = i + 1 == parts.size() && !names_folder;
    if (last) walk.last = part;
    // ".." stops at the root: no name leads out of its drive.
    if (part == "..") {
      if (!walk.folder->names.empty()) {
        DosFolder& folder = walk.OwnFolder();
        if (folder.names.size() > held) {
          size.sum -= walked.back();
          walked.pop_back();
        } else {
          size.sum -= folder_cache::LongFormSize(folder.names.back());
          --held;
        }
        --size.parts;
        folder.names.pop_back();
        walk.own_host = HostPathOf(folder);
      }
      continue;
    }
    std::string_view wanted = Trimmed(part);
    if (wanted.empty()) continue;
    ++size.parts;
    size.sum += wanted.size();
    // No entry is found by such a part, and none may be made by it: the
    // host would take its "/" as a separator.
    const bool names_nothing = wanted.find('/') != std::string_view::npos;
    std::optional<folder_cache::FolderEntry> entry;
    if (!names_nothing) entry = folder_cache::FindFolderEntry(*walk.host, wanted);
    if (last && !names_nothing) {
      TakeLastPart(walk, entry, wanted);
      return true;
    }
    if (!entry || !entry->is_folder) {
      walk.state = NameState::kNoFolder;
      walk.is_folder = false;
      walk.missing = JoinParts(parts, i, names_folder ? parts.size() : parts.size() - 1);
      return false;
    }
    walked.push_back(wanted.size());
    walk.OwnFolder().names.emplace_back(entry->host_name);
    walk.own_host = host::JoinHostPath(std::move(walk.own_host), entry->host_name);
  }
  return true;
}

// The one walk of a name; the path's length rule is here alone.
void WalkName(const common::Text& name, NameWalk& walk) {
  EnsureStarted();
  const size_t start = NamesDrive(name) ? 2 : 0;
  walk.drive = start ? DriveOfLetter(name[0]) : g_world.current;
  if (!IsDrive(walk.drive)) return;
  const std::string_view rest = std::string_view(name).substr(start);
  DosPathSize size;
  if (!rest.empty() && IsSeparator(rest.front())) {
    walk.own_folder.drive = walk.drive;
    walk.folder = &walk.own_folder;
    walk.host = &g_world.map.roots[walk.drive];
  } else {
    const state::CurrentFolderPath& here = state::PathOfCurrentFolder(walk.drive);
    walk.folder = &g_world.folders[walk.drive];
    walk.host = &here.host;
    size = DosPathSize{walk.folder->names.size(), here.long_sizes};
  }

  // Most names fit in this buffer and are taken apart without an allocation.
  std::array<std::byte, 512> scratch;
  std::pmr::monotonic_buffer_resource arena(scratch.data(), scratch.size());
  Parts parts(&arena);
  parts.reserve(24);
  SplitParts(rest, parts);
  const bool names_folder = rest.empty() || IsSeparator(rest.back());
  if (!WalkParts(walk, parts, names_folder, size)) return;

  if (size.Total() > kLongestPath || walk.host_name.size() > kLongestHostName)
    walk.state = NameState::kTooLong;
}

// The folder's path is copied into room for the name too.
void PutInFolder(std::string& path, const std::string& folder, std::string_view name) {
  if (name.empty()) {
    path.assign(folder);
    return;
  }
  path.reserve(folder.size() + 1 + name.size());
  path.assign(folder);
  path = host::JoinHostPath(std::move(path), name);
}

}  // namespace

DosName LocateDosName(const common::Text& name) {
  NameWalk walk;
  WalkName(name, walk);
  DosName located;
  located.folder.drive = walk.drive;
  if (walk.state == NameState::kNoDrive) return located;
  located.state = walk.state;
  located.folder = *walk.folder;
  located.host_name = walk.host_name;
  located.is_folder = walk.is_folder;
  located.is_plain_file = walk.is_plain_file;
  located.last = common::Text(walk.last);
  located.missing = std::move(walk.missing);
  if (walk.state != NameState::kNoFolder) located.host_folder = *walk.host;
  return located;
}

HostName ResolveFileName(const common::Text& name) {
  HostName host;
  ResolveFileName(name, host);
  return host;
}

void ResolveFileName(const common::Text& name, HostName& host) {
  NameWalk walk;
  WalkName(name, walk);
  if (walk.state == NameState::kNoDrive || walk.state == NameState::kNoFolder)
    run_end::RaiseRunTimeError(run_end::RunTimeErrorNumber::kPathNotFound);
  if (walk.state == NameState::kTooLong)
    run_end::RaiseRunTimeError(run_end::RunTimeErrorNumber::kBadFileName);
  PutInFolder(host.path, *walk.host, walk.host_name);
  host.exists = walk.state == NameState::kFound;
  host.is_folder = walk.is_folder;
  host.is_plain_file = walk.is_plain_file;
}

std::optional<std::string> NameLeavesDrive(const common::Text& name) {
  DosName located = LocateDosName(name);
  std::string path;
  common::Text rest;
  if (located.state == NameState::kFound) {
    path = host::JoinHostPath(std::move(located.host_folder), located.host_name);
  } else if (located.state == NameState::kNoFolder) {
    // The first part not found as a folder: an entry of the drive that may
    // be a link out of it; the parts after it as typed.
    const size_t cut = located.missing.find('\\');
    const common::Text first = located.missing.substr(0, cut);
    if (cut != common::Text::npos) rest = located.missing.substr(cut + 1);
    const std::string folder = HostPathOf(located.folder);
    std::optional<folder_cache::FolderEntry> entry =
        folder_cache::FindFolderEntry(folder, Trimmed(first));
    if (!entry) return std::nullopt;
    path = host::JoinHostPath(folder, entry->host_name);
  } else {
    return std::nullopt;
  }
  for (size_t at = 0; at < rest.size();) {
    size_t end = rest.find('\\', at);
    if (end == common::Text::npos) end = rest.size();
    if (end > at)
      path = host::JoinHostPath(std::move(path), common::cp850::ToUtf8(rest.substr(at, end - at)));
    at = end + 1;
  }
  return host::HostPathLeavingRoot(path);
}

bool NamesLink(const common::Text& name) {
  DosName located = LocateDosName(name);
  // Asked of the host, not of a reading that may be out of date.
  return located.state == NameState::kFound && !located.host_name.empty() &&
         host::IsHostLink(host::JoinHostPath(std::move(located.host_folder), located.host_name));
}

std::optional<DosFolder> ExistingFolder(const common::Text& name) {
  DosName located = LocateDosName(name);
  if (located.state != NameState::kFound) return std::nullopt;
  if (!located.host_name.empty() && !located.is_folder) return std::nullopt;
  return FolderOf(located);
}

int DriveOfName(std::string_view name) {
  return NamesDrive(name) ? DriveOfLetter(name[0]) : CurrentDrive();
}

}  // namespace world
