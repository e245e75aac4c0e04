/*
 * Finds the host folder behind each drive letter and maps host paths back to a drive and the
 * folder names below its root. ReadDriveMap picks one source of roots, and the resulting DriveMap
 * is then searched by FindHoldingDrive and changed by AddDrive and CancelNetworkDrive. Matching
 * compares plain text, so roots and the paths looked up must be in the same canonical form. An
 * empty root marks a free letter throughout.
 */
#include "platform/world/drive_map.h"

#include <filesystem>
#include <optional>
#include <string_view>

#include "common/text.h"
#include "platform/host/host_drives.h"
#include "platform/host/host_environment.h"
#include "platform/host/host_folders.h"
#include "platform/run_end/run_time_error.h"
#include "platform/world/world_refusal.h"

namespace world {

namespace {

// Roots are compared with the host's current directory, which the host
// gives with every link resolved; a root that does not exist stays as named.
std::string CanonicalRoot(const std::string& path) {
  if (std::optional<std::string> resolved = host::CanonicalHostPath(path)) return *resolved;
  // Trailing slashes go because FindHoldingDrive expects the slash after the root: "/srv/x/../e/"
  // becomes "/srv/e", while "/" alone stays.
  std::string root = std::filesystem::path(path).lexically_normal().string();
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

bool HasDrive(const std::array<std::string, 26>& roots) {
  for (const std::string& root : roots)
    if (!root.empty()) return true;
  return false;
}

// A prefix named on purpose but without drives must not fall back to the
// host root, where a repair would then make folders.
[[noreturn]] void RefusePrefix(const std::string& prefix, WorldRefusal::Reason reason,
                               unsigned line_number = __builtin_LINE()) {
  // As a default argument, __builtin_LINE() gives the line of the call, so the two refusals in
  // ReadDriveMap report different places.
  throw WorldRefusal{run_end::RunTimeErrorAt(run_end::RunTimeErrorNumber::kDeviceUnavailable,
                                             __builtin_FILE(), line_number),
                     reason,
                     prefix,
                     {}};
}

}  // namespace

int DriveOfLetter(char letter) {
  char upper = common::UpperChar(letter);
  return upper >= 'A' && upper <= 'Z' ? upper - 'A' : -1;
}

int DriveOfDesignator(std::string_view text) {
  // The size is tested first, so text[1] is never read from a shorter text.
  return text.size() == 2 && text[1] == ':' ? DriveOfLetter(text[0]) : -1;
}

DriveMap ReadDosDevices(const std::string& folder) {
  DriveMap map;
  map.dosdevices = folder;
  host::HostStatus status;
  host::HostFolderReading* reading = host::StartHostFolderReading(folder, &status);
  if (!reading) return map;
  // Entries may come in either order: "c:" read after "C:" replaces it, and "C:" read after "c:"
  // is skipped.
  std::array<bool, 26> from_small_letter{};
  host::HostFolderEntry found;
  while (host::NextHostFolderEntry(reading, &found)) {
    int drive = DriveOfDesignator(found.name);
    if (drive < 0) continue;
    // The name has passed DriveOfDesignator, so its first character is a letter, and the small
    // ones all sort after 'Z'.
    bool small = found.name[0] >= 'a';
    // Wine names its links in small letters; a capital twin gives way.
    if (!map.roots[drive].empty() && (from_small_letter[drive] || !small)) continue;
    std::optional<std::string> target = host::ReadHostLink(folder + "/" + std::string(found.name));
    if (!target) continue;
    std::string path = std::move(*target);
    // A relative target counts from the link's folder: "../drive_c" in "/w/dosdevices" becomes
    // "/w/dosdevices/../drive_c", which CanonicalRoot reduces to "/w/drive_c" when no links are
    // involved.
    if (path[0] != '/') path = folder + "/" + path;
    // A link to a file (Wine's raw devices) is no drive; one to nothing
    // still holds its letter.
    host::HostStatus target_status;
    if (host::StatHostPath(path, true, &target_status) == host::HostError::kNone &&
        target_status.kind != host::HostKind::kFolder)
      continue;
    map.roots[drive] = CanonicalRoot(path);
    from_small_letter[drive] = small;
  }
  host::EndHostFolderReading(reading);
  return map;
}

DriveMap ReadDriveMap() {
  if (std::array<std::string, 26> roots = host::HostSystemDrives(); HasDrive(roots))
    return DriveMap{std::move(roots), {}, true};
  if (std::optional<std::string> prefix = host::HostEnvironmentValue("WINEPREFIX");
      prefix && !prefix->empty()) {
    std::string folder = *prefix + "/dosdevices";
    if (!host::IsHostFolder(folder)) RefusePrefix(*prefix, WorldRefusal::Reason::kPrefixNoFolder);
    DriveMap map = ReadDosDevices(CanonicalRoot(folder));
    if (!HasDrive(map.roots)) RefusePrefix(*prefix, WorldRefusal::Reason::kPrefixNoDrives);
    return map;
  }
  std::string home = host::HostHomeFolder();
  std::string folder = home.empty() ? std::string() : home + "/.wine/dosdevices";
  if (!folder.empty() && host::IsHostFolder(folder)) return ReadDosDevices(CanonicalRoot(folder));
  DriveMap map;
  // dosdevices stays empty here, so AddDrive on this map makes no link and the new drive lives in
  // memory only.
  map.roots[2].assign(1, '/');  // C:
  return map;
}

int FindHoldingDrive(const DriveMap& map, const std::string& host_path,
                     std::vector<std::string>& below) {
  int best = -1;
  for (int drive = 0; drive < 26; ++drive) {
    const std::string& root = map.roots[drive];
    if (root.empty()) continue;
    // A root that ends with its slash ("/", "C:/") holds all below it.
    bool holds = (root.back() == '/' && host_path.starts_with(root)) || host_path == root ||
                 (host_path.starts_with(root) && host_path[root.size()] == '/');
    // Strictly longer wins, so a folder substituted inside another drive takes its own paths, and
    // of two equal roots the lower letter is kept.
    if (holds && (best < 0 || root.size() > map.roots[best].size())) best = drive;
  }
  below.clear();
  if (best < 0) return best;
  // With root "/srv/e", the path "/srv/e/A/B" leaves "/A/B"; the empty piece before the first
  // slash is skipped, giving A and B.
  std::string_view rest = std::string_view(host_path).substr(map.roots[best].size());
  while (!rest.empty()) {
    size_t slash = rest.find('/');
    std::string_view name = rest.substr(0, slash);
    if (!name.empty()) below.emplace_back(name);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  }
  return best;
}

bool AddDrive(DriveMap& map, int drive, const std::string& host_folder) {
  if (drive < 0 || drive >= 26 || !map.roots[drive].empty()) return false;
  if (map.system_drives && !host::DefineHostDrive(drive, host_folder)) return false;
  if (!map.dosdevices.empty()) {
    // The small letter matches the form ReadDosDevices prefers, so drive 4 gets the link "e:".
    std::string link = map.dosdevices + "/" + char('a' + drive) + ":";
    if (!host::MakeHostLink(host_folder, link)) return false;
  }
  // The map changes last, so a refusal by the host leaves it as it was. The folder is stored as
  // given, so the caller must pass it in canonical form.
  map.roots[drive] = host_folder;
  return true;
}

bool CancelNetworkDrive(DriveMap& map, int drive) {
  if (drive < 0 || drive >= 26 || map.roots[drive].empty()) return false;
  // Only a map of the host's own drives can lose one here, and the root is kept unless the host
  // agrees to cancel.
  if (!map.system_drives || !host::CancelHostNetworkDrive(drive)) return false;
  map.roots[drive].clear();
  return true;
}

}  // namespace world
