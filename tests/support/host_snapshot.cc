/*
 * Walks a folder tree and turns each entry into one string, so that two moments can be compared as
 * plain sorted maps. AddFolder lists a folder, takes the text of each entry from StateOf and calls
 * itself for the folders below; SnapshotChanges then needs only string equality. An entry that
 * vanishes during the walk or a folder that cannot be opened raises no error.
 */
#include "support/host_snapshot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "support/folder_names.h"
#include "support/wine_mode.h"

namespace {

// `is_folder` tells whether the entry is a folder (not a link to one).
std::string StateOf(const std::string& path, bool with_contents, bool* is_folder) {
  struct stat info {};
  *is_folder = false;
  if (lstat(path.c_str(), &info) != 0) return "gone";
  *is_folder = S_ISDIR(info.st_mode);
  // One buffer, not a string for each number: the fuzzers take snapshots
  // with every input. A folder's size and time change with Wine's own
  // entries as well.
  char numbers[96];
  // The mode comes first and in decimal, because GuardedWorld::Watch reads it back with stoul to
  // find the folders. A regular file of mode 0644 with 5 bytes starts "33188 5 ", followed by its
  // time.
  const int written = HoldsWinesOwn(path)
                          ? snprintf(numbers, sizeof numbers, "%u", unsigned(info.st_mode))
                          : snprintf(numbers, sizeof numbers, "%u %lld %lld.%ld",
                                     unsigned(info.st_mode), (long long)info.st_size,
                                     (long long)info.st_mtim.tv_sec, long(info.st_mtim.tv_nsec));
  std::string state(numbers, size_t(written));
  if (S_ISLNK(info.st_mode)) {
    char target[4096];
    // readlink writes no terminating zero, so only the returned length tells where the target
    // ends.
    const ssize_t length = readlink(path.c_str(), target, sizeof target);
    state += " -> ";
    if (length > 0) state.append(target, size_t(length));
  }
  if (with_contents && S_ISREG(info.st_mode)) {
    state += '\n';
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    char bytes[8192];
    ssize_t got;
    while (file >= 0 && (got = read(file, bytes, sizeof bytes)) > 0)
      state.append(bytes, size_t(got));
    if (file >= 0) close(file);
  }
  return state;
}

// Links are not followed.
void AddFolder(HostSnapshot& shot, const std::string& folder, const std::vector<std::string>& skip,
               bool with_contents) {
  const int listing = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  // Folders are entered only after the listing is closed, so one descriptor is open at a time
  // however deep the tree is.
  std::vector<std::string> inner;
  std::string path;
  ForEachName(listing, [&](std::string_view name, unsigned char) {
    path = folder;
    if (path.back() != '/') path += '/';
    path += name;
    if (WinesOwn(path)) return;
    bool is_folder = false;
    std::string state = StateOf(path, with_contents, &is_folder);
    // Paths are compared as text, so `skip` must spell them as the walk builds them: `top`, a
    // slash, then the names.
    if (is_folder && std::find(skip.begin(), skip.end(), path) == skip.end()) inner.push_back(path);
    shot.insert_or_assign(path, std::move(state));
  });
  close(listing);
  for (const std::string& below : inner) AddFolder(shot, below, skip, with_contents);
}

}  // namespace

HostSnapshot SnapshotTree(const std::string& top, const std::vector<std::string>& skip,
                          bool with_contents) {
  HostSnapshot shot;
  AddFolder(shot, top, skip, with_contents);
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
  // Created entries follow all removed and changed ones, each group in path order.
  for (const auto& [path, state] : after)
    if (!before.count(path)) changes.push_back("created " + path);
  return changes;
}
