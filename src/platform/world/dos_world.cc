#include "platform/world/dos_world.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory_resource>
#include <optional>

#include "common/cp850.h"
#include "platform/folder_cache/folder_cache.h"
#include "platform/folder_cache/name_forms.h"
#include "platform/host/host_environment.h"
#include "platform/host/host_folders.h"
#include "platform/host/host_paths.h"
#include "platform/host/host_roots.h"
#include "platform/run_end/run_time_error.h"
#include "platform/world/drive_map.h"
#include "platform/world/world_refusal.h"

namespace {

// Windows' longest path less its closing zero, and the host's longest name.
constexpr size_t kLongestPath = 259;
constexpr size_t kLongestHostName = 255;

struct World {
  bool started = false;
  DriveMap map;
  int current = 2;
  std::array<DosFolder, 26> folders;
  // A stamp names what a drive's current folder holds; a new one for each
  // change (see CurrentFolders).
  std::array<uint64_t, 26> stamps{};
  // Each drive's folder before the last change and its stamp (0: none).
  // The check of each file goes into the scan folder and back: the two
  // are swapped, not copied, and keep their stamps.
  std::array<DosFolder, 26> before;
  std::array<uint64_t, 26> before_stamps{};
  bool comspec_built_in = true;
  // Drives taken away: a name found on one may now be on another folder.
  uint64_t drives_removed = 0;
};

World g_world;

// Never reset, so that a stamp of one world means nothing in the next.
uint64_t g_last_stamp = 0;
uint64_t g_worlds_started = 0;

// The host path of a drive's current folder, made once for the stamp and
// the root it was made from: a relative name, and the per-file name in the
// folder being checked, start from it without walking the folders above it
// again.
struct CurrentFolderPath {
  uint64_t stamp = 0;
  std::string root;
  std::string host;
  // Its folders' long names' sizes added up: the size of its DOS path less
  // "E:\" and the backslashes.
  size_t long_sizes = 0;
};
std::array<CurrentFolderPath, 26> g_current_paths;

// `stamp`: the one `folder` had when it was taken, or 0 for a new one.
void PutCurrentFolder(int drive, const DosFolder& folder, uint64_t stamp = 0) {
  DosFolder& now = g_world.folders[drive];
  DosFolder& before = g_world.before[drive];
  uint64_t& before_stamp = g_world.before_stamps[drive];
  const bool same_as_before = stamp != 0
                                  ? before_stamp == stamp
                                  : before.drive == folder.drive && before.names == folder.names;
  const bool back = before_stamp != 0 && same_as_before;
  std::swap(now, before);
  std::swap(g_world.stamps[drive], before_stamp);
  if (back) return;
  now = folder;
  g_world.stamps[drive] = stamp != 0 ? stamp : ++g_last_stamp;
}

// Filled before main, by the modules' own static objects.
std::vector<void (*)()>& ForgetWithWorld() {
  static std::vector<void (*)()> forget;
  return forget;
}

void EnsureStarted() {
  if (!g_world.started) StartDosWorld();
}

// Only the backslash: to the interpreter "/" starts a switch, and a name
// that holds one names nothing, so that "dir" and "cd" agree on "/H\\".
bool IsSeparator(char c) {
  return c == '\\';
}

// Only an interpreter in this process shares the current drive and
// directory with the program; COMSPEC may name no other, apart from the
// host's own, which this one stands in for.
bool NamesBuiltInInterpreter(const std::optional<std::string>& comspec) {
  if (!comspec || comspec->empty()) return true;
  std::string_view path = *comspec;
  size_t cut = path.find_last_of("\\/:");
  std::string_view file_name = cut == std::string_view::npos ? path : path.substr(cut + 1);
  return UpperCase(file_name) == "COMMAND.COM" || IsHostInterpreterName(file_name);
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

// The typed parts from `first` on, for the header of a folder not found.
Text JoinParts(const std::pmr::vector<std::string_view>& parts, size_t first, size_t end) {
  Text joined;
  for (size_t i = first; i < end; ++i) {
    if (!joined.empty()) joined += '\\';
    joined.append(parts[i]);
  }
  return joined;
}

// The size of a DOS path counted part by part: "E:\" and the parts with a
// backslash between them.
struct DosPathSize {
  size_t parts = 0;
  size_t sum = 0;
  size_t Total() const { return 3 + sum + (parts > 0 ? parts - 1 : 0); }
};

void StartWorld(const DriveMap* given) {
  for (void (*forget)() : ForgetWithWorld()) forget();
  ForgetFolders();
  g_world = World{};
  g_world.started = true;
  ++g_worlds_started;
  g_world.comspec_built_in = NamesBuiltInInterpreter(HostEnvironmentValue("COMSPEC"));
  g_world.map = given ? *given : ReadDriveMap();
  // From here on nothing reached through a drive lies outside its folder.
  std::vector<std::string> roots;
  for (const std::string& root : g_world.map.roots)
    if (!root.empty()) roots.push_back(root);
  HoldHostRoots(roots);
  for (int drive = 0; drive < 26; ++drive) {
    g_world.folders[drive].drive = drive;
    g_world.stamps[drive] = ++g_last_stamp;
  }
  // No stamp of a world before stands for a folder of this one.
  g_current_paths = {};
  std::string here = HostCurrentDirectory();
  std::vector<std::string> below;
  int drive = here.empty() ? -1 : FindHoldingDrive(g_world.map, here, below);
  if (drive < 0) {
    // Named before the report, which alone would read as if the scan folder
    // were missing.
    WorldRefusal refusal{RunTimeErrorAt(RunTimeErrorNumber::kPathNotFound),
                         WorldRefusal::Reason::kStartOffDrives,
                         here,
                         {}};
    for (int letter = 0; letter < 26; ++letter)
      if (!g_world.map.roots[letter].empty()) refusal.drive_letters += char('A' + letter);
    throw refusal;
  }
  g_world.current = drive;
  PutCurrentFolder(drive, DosFolder{drive, std::move(below)});
}

// The parts of a name between its separators; empty ones are left out.
void SplitParts(std::string_view rest, std::pmr::vector<std::string_view>& parts) {
  for (size_t at = 0; at <= rest.size();) {
    size_t end = at;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    if (end > at) parts.push_back(rest.substr(at, end - at));
    at = end + 1;
  }
}

// The name's last part: the entry found for it, or the name to make.
void TakeLastPart(DosName& located, const std::optional<FolderEntry>& entry,
                  std::string_view wanted) {
  if (entry) {
    located.host_name = entry->host_name;
    located.is_folder = entry->is_folder;
    located.is_plain_file = entry->is_plain_file;
  } else {
    located.state = NameState::kMissing;
    located.host_name = cp850::ToUtf8(wanted);
    located.is_folder = false;
  }
}

// Follows the parts down from `located.folder`, whose host path
// `located.host_folder` holds, keeping the path's size; false, with
// kNoFolder, where a folder on the way is missing. `size` counts each part
// the way the name reaches it: a folder it starts from by its long names, a
// typed part (an alias too) as typed.
bool WalkParts(DosName& located, const std::pmr::vector<std::string_view>& parts, bool names_folder,
               DosPathSize& size) {
  DosFolder& folder = located.folder;
  std::string& host = located.host_folder;
  // The sizes of the parts walked down, which ".." takes back; below them
  // lie the folders the name started from.
  std::array<std::byte, 512> scratch;
  std::pmr::monotonic_buffer_resource arena(scratch.data(), scratch.size());
  std::pmr::vector<size_t> walked(&arena);
  walked.reserve(32);
  // How many of `folder`'s names are still those the name started from.
  size_t held = folder.names.size();
  located.state = NameState::kFound;
  located.is_folder = true;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string_view part = parts[i];
    bool last = i + 1 == parts.size() && !names_folder;
    if (last) located.last = Text(part);
    // ".." stops at the root: no name leads out of its drive.
    if (part == "..") {
      if (!folder.names.empty()) {
        if (folder.names.size() > held) {
          size.sum -= walked.back();
          walked.pop_back();
        } else {
          size.sum -= LongFormSize(folder.names.back());
          --held;
        }
        --size.parts;
        folder.names.pop_back();
        host = HostPathOf(folder);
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
    std::optional<FolderEntry> entry;
    if (!names_nothing) entry = FindFolderEntry(host, wanted);
    if (last && !names_nothing) {
      TakeLastPart(located, entry, wanted);
      return true;
    }
    if (!entry || !entry->is_folder) {
      located.state = NameState::kNoFolder;
      located.is_folder = false;
      located.missing = JoinParts(parts, i, names_folder ? parts.size() : parts.size() - 1);
      located.host_folder.clear();
      return false;
    }
    walked.push_back(wanted.size());
    folder.names.emplace_back(entry->host_name);
    host = JoinHostPath(std::move(host), entry->host_name);
  }
  return true;
}

// Whether `inner` is `outer` and one folder more.
bool OneBelow(const DosFolder& inner, const DosFolder& outer) {
  return inner.drive == outer.drive && inner.names.size() == outer.names.size() + 1 &&
         std::equal(outer.names.begin(), outer.names.end(), inner.names.begin());
}

const CurrentFolderPath& PathOfCurrentFolder(int drive) {
  CurrentFolderPath& known = g_current_paths[drive];
  const std::string& root = g_world.map.roots[drive];
  const bool same_root = known.root == root;
  if (known.stamp == g_world.stamps[drive] && same_root) return known;
  const DosFolder& folder = g_world.folders[drive];
  // A "cd" one folder down, as a chain of them goes, adds its name alone.
  if (same_root && known.stamp != 0 && known.stamp == g_world.before_stamps[drive] &&
      OneBelow(folder, g_world.before[drive])) {
    known.stamp = g_world.stamps[drive];
    known.host = JoinHostPath(std::move(known.host), folder.names.back());
    known.long_sizes += LongFormSize(folder.names.back());
    return known;
  }
  known.stamp = g_world.stamps[drive];
  known.root = root;
  known.host = HostPathOf(folder);
  known.long_sizes = 0;
  for (const std::string& held : folder.names) known.long_sizes += LongFormSize(held);
  return known;
}

}  // namespace

void StartDosWorld() {
  StartWorld(nullptr);
}

void StartDosWorldOn(const DriveMap& map) {
  StartWorld(&map);
}

void ForgetWithEachDosWorld(void (*forget)()) {
  ForgetWithWorld().push_back(forget);
}

DosName LocateDosName(const Text& name) {
  EnsureStarted();
  DosName located;
  size_t start = NamesDrive(name) ? 2 : 0;
  int drive = start ? DriveOfLetter(name[0]) : g_world.current;
  located.folder.drive = drive;
  if (!IsDrive(drive)) return located;
  const bool from_root = start < name.size() && IsSeparator(name[start]);

  DosPathSize size;
  if (from_root) {
    located.host_folder = g_world.map.roots[drive];
  } else {
    located.folder = g_world.folders[drive];
    const CurrentFolderPath& here = PathOfCurrentFolder(drive);
    located.host_folder = here.host;
    size = DosPathSize{located.folder.names.size(), here.long_sizes};
  }

  // Most names fit in this buffer and are taken apart without an allocation.
  std::array<std::byte, 512> scratch;
  std::pmr::monotonic_buffer_resource arena(scratch.data(), scratch.size());
  std::pmr::vector<std::string_view> parts(&arena);
  parts.reserve(24);
  const std::string_view rest = std::string_view(name).substr(start);
  SplitParts(rest, parts);
  const bool names_folder = rest.empty() || IsSeparator(rest.back());
  if (!WalkParts(located, parts, names_folder, size)) return located;

  if (size.Total() > kLongestPath || located.host_name.size() > kLongestHostName)
    located.state = NameState::kTooLong;
  return located;
}

std::optional<std::string> NameLeavesDrive(const Text& name) {
  DosName located = LocateDosName(name);
  std::string path;
  Text rest;
  if (located.state == NameState::kFound) {
    path = JoinHostPath(std::move(located.host_folder), located.host_name);
  } else if (located.state == NameState::kNoFolder) {
    // The first part not found as a folder: an entry of the drive that may
    // be a link out of it; the parts after it as typed.
    const size_t cut = located.missing.find('\\');
    const Text first = located.missing.substr(0, cut);
    if (cut != Text::npos) rest = located.missing.substr(cut + 1);
    const std::string folder = HostPathOf(located.folder);
    std::optional<FolderEntry> entry = FindFolderEntry(folder, Trimmed(first));
    if (!entry) return std::nullopt;
    path = JoinHostPath(folder, entry->host_name);
  } else {
    return std::nullopt;
  }
  for (size_t at = 0; at < rest.size();) {
    size_t end = rest.find('\\', at);
    if (end == Text::npos) end = rest.size();
    if (end > at) path = JoinHostPath(std::move(path), cp850::ToUtf8(rest.substr(at, end - at)));
    at = end + 1;
  }
  return HostPathLeavingRoot(path);
}

bool IsExistingHostFolder(const std::string& path) {
  return IsHostFolder(path);
}

std::string ResolvedHostFolder(const std::string& path) {
  return CanonicalHostPath(path).value_or(path);
}

bool DriveHolds(int drive, const std::string& host, std::vector<std::string>& below) {
  if (!IsDrive(drive)) return false;
  DriveMap one;
  one.roots[drive] = g_world.map.roots[drive];
  return FindHoldingDrive(one, host, below) == drive;
}

const std::string& DriveLinkFolder() {
  EnsureStarted();
  return g_world.map.dosdevices;
}

bool NamesLink(const Text& name) {
  DosName located = LocateDosName(name);
  // Asked of the host, not of a reading that may be out of date.
  return located.state == NameState::kFound && !located.host_name.empty() &&
         IsHostLink(JoinHostPath(std::move(located.host_folder), located.host_name));
}

uint64_t DosWorldGeneration() {
  return FolderCacheGeneration() + g_world.drives_removed;
}

uint64_t DosWorldNumber() {
  EnsureStarted();
  return g_worlds_started;
}

int DriveOfName(std::string_view name) {
  return NamesDrive(name) ? DriveOfLetter(name[0]) : CurrentDrive();
}

bool ComspecIsBuiltIn() {
  EnsureStarted();
  return g_world.comspec_built_in;
}

namespace {

// The folder's path is copied into room for the name too.
void PutInFolder(std::string& path, const std::string& folder, std::string_view name) {
  path.reserve(folder.size() + 1 + name.size());
  path.assign(folder);
  path = JoinHostPath(std::move(path), name);
}

// A plain name in the current folder, as LocateDosName would find it;
// nothing when the name takes another way (a drive, a separator, "..", a
// name that trims to nothing or holds "/").
bool ResolveInCurrentFolder(const Text& name, HostName& host) {
  EnsureStarted();
  if (NamesDrive(name) || name.find('\\') != Text::npos || name == "..") return false;
  const std::string_view wanted = Trimmed(name);
  if (wanted.empty() || wanted.find('/') != std::string_view::npos) return false;
  const int drive = g_world.current;
  if (!IsDrive(drive)) return false;
  const CurrentFolderPath& folder = PathOfCurrentFolder(drive);
  std::optional<FolderEntry> entry = FindFolderEntry(folder.host, wanted);
  const size_t held = g_world.folders[drive].names.size();
  const size_t dos_size = 3 + folder.long_sizes + held + wanted.size();
  if (entry) {
    if (dos_size > kLongestPath || entry->host_name.size() > kLongestHostName)
      RaiseRunTimeError(RunTimeErrorNumber::kBadFileName);
    PutInFolder(host.path, folder.host, entry->host_name);
    host.exists = true;
    host.is_folder = entry->is_folder;
    host.is_plain_file = entry->is_plain_file;
    return true;
  }
  std::string made = cp850::ToUtf8(wanted);
  if (dos_size > kLongestPath || made.size() > kLongestHostName)
    RaiseRunTimeError(RunTimeErrorNumber::kBadFileName);
  PutInFolder(host.path, folder.host, made);
  host.exists = false;
  host.is_folder = false;
  host.is_plain_file = false;
  return true;
}

}  // namespace

HostName ResolveFileName(const Text& name) {
  HostName host;
  ResolveFileName(name, host);
  return host;
}

void ResolveFileName(const Text& name, HostName& host) {
  if (ResolveInCurrentFolder(name, host)) return;
  DosName located = LocateDosName(name);
  if (located.state == NameState::kNoDrive || located.state == NameState::kNoFolder)
    RaiseRunTimeError(RunTimeErrorNumber::kPathNotFound);
  if (located.state == NameState::kTooLong) RaiseRunTimeError(RunTimeErrorNumber::kBadFileName);
  host.path = located.host_name.empty()
                  ? std::move(located.host_folder)
                  : JoinHostPath(std::move(located.host_folder), located.host_name);
  host.exists = located.state == NameState::kFound;
  host.is_folder = located.is_folder;
  host.is_plain_file = located.is_plain_file;
}

std::string HostPathOf(const DosFolder& folder, const std::string& host_name) {
  EnsureStarted();
  const std::string& root = g_world.map.roots[folder.drive];
  // Room for the whole path, and for a file name below it, from the start.
  size_t size = root.size() + 1 + host_name.size() + 32;
  for (const std::string& name : folder.names) size += 1 + name.size();
  std::string path;
  path.reserve(size);
  path = root;
  for (const std::string& name : folder.names) path = JoinHostPath(std::move(path), name);
  if (!host_name.empty()) path = JoinHostPath(std::move(path), host_name);
  return path;
}

Text DosPathOf(const DosFolder& folder) {
  Text path;
  path += char('A' + folder.drive);
  path += ":\\";
  for (size_t i = 0; i < folder.names.size(); ++i) {
    if (i > 0) path += '\\';
    path += LongFormOf(folder.names[i]);
  }
  return path;
}

DosFolder FolderOf(const DosName& name) {
  DosFolder folder = name.folder;
  if (!name.host_name.empty()) folder.names.push_back(name.host_name);
  return folder;
}

std::optional<DosFolder> ExistingFolder(const Text& name) {
  DosName located = LocateDosName(name);
  if (located.state != NameState::kFound) return std::nullopt;
  if (!located.host_name.empty() && !located.is_folder) return std::nullopt;
  return FolderOf(located);
}

bool SameHostFolder(const DosFolder& a, const DosFolder& b) {
  HostStatus first, second;
  return StatHostPath(HostPathOf(a), true, &first) == HostError::kNone &&
         StatHostPath(HostPathOf(b), true, &second) == HostError::kNone &&
         first.device == second.device && first.inode == second.inode;
}

void NoteFileCreated(const std::string& host_path) {
  HostPathParts parts = SplitHostPath(host_path);
  if (parts.folder.empty()) return;
  NoteFolderEntryAdded(std::string(parts.folder), parts.name);
}

void NoteFolderCreated(const std::string& host_path) {
  HostPathParts parts = SplitHostPath(host_path);
  if (parts.folder.empty()) return;
  NoteFolderEntryAdded(std::string(parts.folder), parts.name, true);
}

void NoteFileDeleted(const std::string& host_path) {
  HostPathParts parts = SplitHostPath(host_path);
  if (parts.folder.empty()) return;
  NoteFolderEntryRemoved(std::string(parts.folder), parts.name);
}

int CurrentDrive() {
  EnsureStarted();
  return g_world.current;
}

void SetCurrentDrive(int drive) {
  EnsureStarted();
  if (IsDrive(drive)) g_world.current = drive;
}

bool IsDrive(int drive) {
  EnsureStarted();
  return drive >= 0 && drive < 26 && !g_world.map.roots[drive].empty();
}

const DosFolder& CurrentFolder(int drive) {
  EnsureStarted();
  return g_world.folders[drive];
}

void SetCurrentFolder(const DosFolder& folder) {
  EnsureStarted();
  if (!IsDrive(folder.drive)) return;
  // The same folder again keeps its stamp.
  if (g_world.folders[folder.drive].names != folder.names) PutCurrentFolder(folder.drive, folder);
}

const std::string& DriveRoot(int drive) {
  EnsureStarted();
  return g_world.map.roots[drive];
}

bool SubstituteDrive(int drive, const DosFolder& target) {
  EnsureStarted();
  if (!IsDrive(target.drive)) return false;
  std::string host = HostPathOf(target);
  if (std::optional<std::string> resolved = CanonicalHostPath(host)) host = *resolved;
  // No generation step: a new letter changes no name found before.
  if (!AddDrive(g_world.map, drive, host)) return false;
  AddHostRoot(g_world.map.roots[drive]);
  PutCurrentFolder(drive, DosFolder{drive, {}});
  return true;
}

bool CancelNetworkConnection(int drive) {
  EnsureStarted();
  if (!CancelNetworkDrive(g_world.map, drive)) return false;
  PutCurrentFolder(drive, DosFolder{drive, {}});
  ++g_world.drives_removed;
  return true;
}

CurrentFolders TakeCurrentFolders() {
  EnsureStarted();
  return CurrentFolders{g_world.folders, g_world.stamps};
}

// Called once per checked file: only a folder that moved is looked at.
void PutBackCurrentFolders(const CurrentFolders& taken) {
  EnsureStarted();
  for (int drive = 0; drive < 26; ++drive) {
    if (g_world.stamps[drive] != taken.stamps[drive])
      PutCurrentFolder(drive, taken.folders[drive], taken.stamps[drive]);
  }
}
