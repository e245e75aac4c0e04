/*
 * Finds out which host folder each drive letter stands for, from the links in a Wine prefix's
 * dosdevices folder. ReadDriveMap chooses the prefix and ReadDosDevices reads its links;
 * FindHoldingDrive goes the other way, from a host path to a drive and the folders below its root.
 * An empty root means a free letter. Roots read from links are stored in canonical form, because
 * FindHoldingDrive compares them with host paths as plain text.
 */
#include "platform/drive_map.h"

#include <dirent.h>
#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string_view>

#include "common/cp850.h"
#include "common/text.h"
#include "platform/console.h"
#include "platform/run_end.h"

namespace {

bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Roots are compared with the host's current directory, which the host
// gives with every link resolved; a root that does not exist stays as named.
std::string CanonicalRoot(const std::string& path) {
  // With a null buffer realpath allocates the result itself, hence the free.
  if (char* resolved = realpath(path.c_str(), nullptr)) {
    std::string root = resolved;
    free(resolved);
    return root;
  }
  // Normalising keeps a closing slash, which would spoil the comparison in FindHoldingDrive:
  // "/mnt/cd/" becomes "/mnt/cd", while "/" alone stays.
  std::string root = std::filesystem::path(path).lexically_normal().string();
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

std::string HomeFolder() {
  if (const char* home = getenv("HOME"); home && *home) return home;
  if (const passwd* user = getpwuid(getuid()); user && user->pw_dir) return user->pw_dir;
  return {};
}

bool HasDrive(const DriveMap& map) {
  for (const std::string& root : map.roots)
    if (!root.empty()) return true;
  return false;
}

constexpr std::string_view kPrefixWord = "Wine-Präfix "_cp850;

// A prefix named on purpose but without drives must not fall back to the
// host root, where a repair would then make folders.
[[noreturn]] void RefusePrefix(std::string_view prefix, std::string_view lack,
                               unsigned line_number = __builtin_LINE()) {
  std::string line(kPrefixWord);
  // The prefix comes from the host as UTF-8, while the words around it are in code page 850.
  line += cp850::FromUtf8(prefix);
  line += lack;
  WriteScreenLine(line);
  RaiseRunTimeError(RunTimeErrorNumber::kDeviceUnavailable, __builtin_FILE(), line_number);
}

}  // namespace

int DriveOfLetter(char letter) {
  char upper = UpperChar(letter);
  return upper >= 'A' && upper <= 'Z' ? upper - 'A' : -1;
}

int DriveOfDesignator(std::string_view text) {
  // Exactly a letter and a colon: "c:" gives 2, while "c::" and "com1" give -1.
  return text.size() == 2 && text[1] == ':' ? DriveOfLetter(text[0]) : -1;
}

DriveMap ReadDosDevices(const std::string& folder) {
  DriveMap map;
  map.dosdevices = folder;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return map;
  // readdir gives names in no fixed order, so the letter case of each link taken is remembered:
  // "c:" replaces "C:" whichever comes first.
  std::array<bool, 26> from_small_letter{};
  while (dirent* found = readdir(dir)) {
    int drive = DriveOfDesignator(found->d_name);
    if (drive < 0) continue;
    bool small = found->d_name[0] >= 'a';
    // Wine names its links in small letters; a capital twin gives way.
    if (!map.roots[drive].empty() && (from_small_letter[drive] || !small)) continue;
    std::string link = folder + "/" + found->d_name;
    struct stat info {};
    if (lstat(link.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) continue;
    char target[PATH_MAX];
    // readlink adds no closing zero, so the path is built from the returned size.
    ssize_t size = readlink(link.c_str(), target, sizeof target - 1);
    if (size <= 0) continue;
    std::string path(target, size_t(size));
    // A relative target counts from the folder of the link, as in "../drive_c".
    if (path[0] != '/') path = folder + "/" + path;
    // A link to a file (Wine's raw devices) is no drive; one to nothing
    // still holds its letter.
    struct stat target_info {};
    if (stat(path.c_str(), &target_info) == 0 && !S_ISDIR(target_info.st_mode)) continue;
    map.roots[drive] = CanonicalRoot(path);
    from_small_letter[drive] = small;
  }
  closedir(dir);
  return map;
}

DriveMap ReadDriveMap() {
  if (const char* prefix = getenv("WINEPREFIX"); prefix && *prefix) {
    std::string folder = std::string(prefix) + "/dosdevices";
    if (!IsFolder(folder)) RefusePrefix(prefix, " hat keinen Ordner dosdevices.");
    DriveMap map = ReadDosDevices(CanonicalRoot(folder));
    if (!HasDrive(map)) RefusePrefix(prefix, " hat keine Laufwerke in dosdevices.");
    return map;
  }
  std::string home = HomeFolder();
  std::string folder = home.empty() ? std::string() : home + "/.wine/dosdevices";
  // Taken even when it holds no drives; the host root serves as C: only when there is no such
  // folder.
  if (!folder.empty() && IsFolder(folder)) return ReadDosDevices(CanonicalRoot(folder));
  DriveMap map;
  map.roots[2].assign(1, '/');  // C:
  return map;
}

int FindHoldingDrive(const DriveMap& map, const std::string& host_path,
                     std::vector<std::string>& below) {
  int best = -1;
  for (int drive = 0; drive < 26; ++drive) {
    const std::string& root = map.roots[drive];
    if (root.empty()) continue;
    // The slash check keeps "/data" from holding "/database". The root "/" needs its own test,
    // because the character after it is already part of a name.
    bool holds = root == "/" || host_path == root ||
                 (host_path.starts_with(root) && host_path[root.size()] == '/');
    // The longest root wins: with C: at "/" and E: at "/mnt/kazaa", the path "/mnt/kazaa/a"
    // belongs to E:, with "a" below it. Of equal roots the lower letter stays.
    if (holds && (best < 0 || root.size() > map.roots[best].size())) best = drive;
  }
  below.clear();
  if (best < 0) return best;
  std::string_view rest = std::string_view(host_path).substr(map.roots[best].size());
  while (!rest.empty()) {
    size_t slash = rest.find('/');
    std::string_view name = rest.substr(0, slash);
    // Skips the empty piece before the slash that follows a root.
    if (!name.empty()) below.emplace_back(name);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  }
  return best;
}

bool AddDrive(DriveMap& map, int drive, const std::string& host_folder) {
  if (drive < 0 || drive >= 26 || !map.roots[drive].empty()) return false;
  if (!map.dosdevices.empty()) {
    std::string link = map.dosdevices + "/" + char('a' + drive) + ":";
    // The link is made before the map changes, so a failure leaves the letter free. A map without
    // a dosdevices folder takes the drive in memory only.
    if (symlink(host_folder.c_str(), link.c_str()) != 0) return false;
  }
  map.roots[drive] = host_folder;
  return true;
}
