// The drives of the DOS world and their current folders: the world's start,
// the current drive, each drive's current folder and its stamp, and the
// drives that subst and net use add and take away.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "platform/folder_cache/name_forms.h"
#include "platform/host/host_environment.h"
#include "platform/host/host_folders.h"
#include "platform/host/host_paths.h"
#include "platform/host/host_roots.h"
#include "platform/run_end/run_time_error.h"
#include "platform/world/dos_world.h"
#include "platform/world/drive_map.h"
#include "platform/world/world_refusal.h"
#include "platform/world/world_state.h"

namespace world {

namespace state {

World g_world;

void EnsureStarted() {
  if (!g_world.started) StartDosWorld();
}

}  // namespace state

using state::EnsureStarted;
using state::g_world;

namespace {

std::array<state::CurrentFolderPath, 26> g_current_paths;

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
  g_world.stamps[drive] = stamp != 0 ? stamp : state::NewFolderStamp();
}

// Only an interpreter in this process shares the current drive and
// directory with the program; COMSPEC may name no other, apart from the
// host's own, which this one stands in for.
bool NamesBuiltInInterpreter(const std::optional<std::string>& comspec) {
  if (!comspec || comspec->empty()) return true;
  std::string_view path = *comspec;
  size_t cut = path.find_last_of("\\/:");
  std::string_view file_name = cut == std::string_view::npos ? path : path.substr(cut + 1);
  return common::UpperCase(file_name) == "COMMAND.COM" || host::IsHostInterpreterName(file_name);
}

// Named before the report, which alone would read as if the scan folder
// were missing.
[[noreturn]] void RefuseStartOffDrives(const std::string& here) {
  WorldRefusal refusal{run_end::RunTimeErrorAt(run_end::RunTimeErrorNumber::kPathNotFound),
                       WorldRefusal::Reason::kStartOffDrives,
                       here,
                       {}};
  for (int letter = 0; letter < 26; ++letter)
    if (!g_world.map.roots[letter].empty()) refusal.drive_letters += char('A' + letter);
  throw refusal;
}

void StartWorld(const DriveMap* given) {
  state::NoteNewWorld();
  g_world = state::World{};
  g_world.started = true;
  g_world.comspec_built_in = NamesBuiltInInterpreter(host::HostEnvironmentValue("COMSPEC"));
  g_world.map = given ? *given : ReadDriveMap();
  // From here on nothing reached through a drive lies outside its folder.
  std::vector<std::string> roots;
  for (const std::string& root : g_world.map.roots)
    if (!root.empty()) roots.push_back(root);
  host::HoldHostRoots(roots);
  for (int drive = 0; drive < 26; ++drive) {
    g_world.folders[drive].drive = drive;
    g_world.stamps[drive] = state::NewFolderStamp();
  }
  // No stamp of a world before stands for a folder of this one.
  g_current_paths = {};
  std::string here = host::HostCurrentDirectory();
  std::vector<std::string> below;
  int drive = here.empty() ? -1 : FindHoldingDrive(g_world.map, here, below);
  if (drive < 0) RefuseStartOffDrives(here);
  g_world.current = drive;
  PutCurrentFolder(drive, DosFolder{drive, std::move(below)});
}

// Whether `inner` is `outer` and one folder more.
bool OneBelow(const DosFolder& inner, const DosFolder& outer) {
  return inner.drive == outer.drive && inner.names.size() == outer.names.size() + 1 &&
         std::equal(outer.names.begin(), outer.names.end(), inner.names.begin());
}

}  // namespace

const state::CurrentFolderPath& state::PathOfCurrentFolder(int drive) {
  CurrentFolderPath& known = g_current_paths[drive];
  const std::string& root = g_world.map.roots[drive];
  const bool same_root = known.root == root;
  if (known.stamp == g_world.stamps[drive] && same_root) return known;
  const DosFolder& folder = g_world.folders[drive];
  // A "cd" one folder down, as a chain of them goes, adds its name alone.
  if (same_root && known.stamp != 0 && known.stamp == g_world.before_stamps[drive] &&
      OneBelow(folder, g_world.before[drive])) {
    known.stamp = g_world.stamps[drive];
    known.host = host::JoinHostPath(std::move(known.host), folder.names.back());
    known.long_sizes += folder_cache::LongFormSize(folder.names.back());
    return known;
  }
  known.stamp = g_world.stamps[drive];
  known.root = root;
  known.host = HostPathOf(folder);
  known.long_sizes = 0;
  for (const std::string& held : folder.names) known.long_sizes += folder_cache::LongFormSize(held);
  return known;
}

void StartDosWorld() {
  StartWorld(nullptr);
}

void StartDosWorldOn(const DriveMap& map) {
  StartWorld(&map);
}

bool ComspecIsBuiltIn() {
  EnsureStarted();
  return g_world.comspec_built_in;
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
  if (std::optional<std::string> resolved = host::CanonicalHostPath(host)) host = *resolved;
  // Nothing for run_memory: a new letter changes no name found before.
  if (!AddDrive(g_world.map, drive, host)) return false;
  host::AddHostRoot(g_world.map.roots[drive]);
  PutCurrentFolder(drive, DosFolder{drive, {}});
  return true;
}

bool CancelNetworkConnection(int drive) {
  EnsureStarted();
  if (!CancelNetworkDrive(g_world.map, drive)) return false;
  PutCurrentFolder(drive, DosFolder{drive, {}});
  state::NoteDriveRemoved();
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

}  // namespace world
