#include "support/host_snapshot.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/wine_mode.h"

namespace fs = std::filesystem;

namespace {

std::string StateOf(const std::string& path, bool with_contents) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return "gone";
  std::string state = std::to_string(info.st_mode);
  // A folder's size and time change with Wine's own entries as well.
  if (!HoldsWinesOwn(path)) {
    state += ' ';
    state += std::to_string(info.st_size) + " " + std::to_string(info.st_mtim.tv_sec) + "." +
             std::to_string(info.st_mtim.tv_nsec);
  }
  std::error_code ignored;
  if (S_ISLNK(info.st_mode)) state += " -> " + fs::read_symlink(path, ignored).string();
  if (with_contents && S_ISREG(info.st_mode)) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // Appended piece by piece: "\n" + a temporary string draws a false
    // -Wrestrict from GCC 12 at -O2.
    state += '\n';
    state += bytes.str();
  }
  return state;
}

}  // namespace

HostSnapshot SnapshotTree(const std::string& top, const std::vector<std::string>& skip,
                          bool with_contents) {
  HostSnapshot shot;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(top, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    const std::string path = it->path().string();
    if (WinesOwn(path)) {
      it.disable_recursion_pending();
      continue;
    }
    shot[path] = StateOf(path, with_contents);
    if (std::find(skip.begin(), skip.end(), path) != skip.end()) it.disable_recursion_pending();
  }
  return shot;
}

std::vector<std::string> SnapshotChanges(const HostSnapshot& before, const HostSnapshot& after) {
  std::vector<std::string> changes;
  for (const auto& [path, state] : before) {
    auto found = after.find(path);
    if (found == after.end())
      changes.push_back("removed " + path);
    else if (found->second != state)
      changes.push_back("changed " + path);
  }
  for (const auto& [path, state] : after)
    if (!before.count(path)) changes.push_back("created " + path);
  return changes;
}
