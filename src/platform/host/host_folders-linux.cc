/*
 * Lists host folders with getdents64 and answers questions about single paths with one or two
 * system calls each. A listing starts with StartHostFolderReading, takes entries from
 * NextHostFolderEntry until that gives false, and must finish with EndHostFolderReading, which
 * closes the descriptor. The reading with its large buffer then waits in t_spare for the same
 * thread's next listing.
 */
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <memory>

#include "platform/host/host_folders.h"
#include "platform/host/posix_status.h"

// getdents64 is Linux's: opendir would take a fresh buffer for every folder,
// and a run reads thousands of them.
struct HostFolderReading {
  // Closed by EndHostFolderReading, not by a destructor; in a spare reading the number is stale
  // until the next start sets it.
  int folder = -1;
  // The entries of the last read, from `at` on to `end`.
  size_t at = 0;
  size_t end = 0;
  // Aligned because the kernel's records are read in place as dirent64.
  alignas(dirent64) char entries[32768];
};

namespace {

// A thread's last reading ended, kept for its next one: readings are read
// on several threads, and two can be open at once on one of them.
thread_local std::unique_ptr<HostFolderReading> t_spare;

}  // namespace

HostError StatHostPath(const std::string& path, bool follow_link, HostStatus* status) {
  struct stat info {};
  int result = follow_link ? stat(path.c_str(), &info) : lstat(path.c_str(), &info);
  if (result != 0) return LastHostError();
  *status = HostStatusOf(info);
  return HostError::kNone;
}

bool IsHostFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsHostLink(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

HostFolderReading* StartHostFolderReading(const std::string& path, HostStatus* status) {
  const int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return nullptr;
  struct stat info {};
  // Asked of the open descriptor, so it describes the very folder being read, even if the path has
  // since come to name another.
  if (fstat(folder, &info) == 0) *status = HostStatusOf(info);
  // Taking the spare empties t_spare, so a second reading open at once on this thread gets a
  // buffer of its own.
  HostFolderReading* reading = t_spare ? t_spare.release() : new HostFolderReading;
  reading->folder = folder;
  // Equal positions make the first call for an entry read afresh, instead of handing out the last
  // folder's entries.
  reading->at = reading->end = 0;
  return reading;
}

bool NextHostFolderEntry(HostFolderReading* reading, HostFolderEntry* entry) {
  for (;;) {
    if (reading->at == reading->end) {
      const ssize_t got = getdents64(reading->folder, reading->entries, sizeof reading->entries);
      // The end of the folder (0) and an error (negative) both end the listing.
      if (got <= 0) return false;
      reading->at = 0;
      reading->end = size_t(got);
    }
    const auto* found = reinterpret_cast<const dirent64*>(reading->entries + reading->at);
    // Records differ in length. The step comes before "." and ".." are skipped, or the loop would
    // meet them forever.
    reading->at += found->d_reclen;
    std::string_view name = found->d_name;
    if (name == "." || name == "..") continue;
    entry->name = name;
    entry->is_folder = found->d_type == DT_DIR;
    // A link counts as a folder when its target is one, and some file systems give no type at all;
    // fstatat follows links and settles both. A link to nothing is no folder.
    if (found->d_type == DT_LNK || found->d_type == DT_UNKNOWN) {
      struct stat target {};
      entry->is_folder =
          fstatat(reading->folder, found->d_name, &target, 0) == 0 && S_ISDIR(target.st_mode);
    }
    entry->is_plain_file = found->d_type == DT_REG;
    return true;
  }
}

void EndHostFolderReading(HostFolderReading* reading) {
  if (!reading) return;
  close(reading->folder);
  // One spare is enough: of two readings open together, the first to end is kept and the second
  // deleted.
  if (t_spare)
    delete reading;
  else
    t_spare.reset(reading);
}

bool MakeHostFolder(const std::string& path) {
  return mkdir(path.c_str(), 0777) == 0;
}

bool MakeHostLink(const std::string& target, const std::string& link) {
  return symlink(target.c_str(), link.c_str()) == 0;
}

std::optional<std::string> ReadHostLink(const std::string& link) {
  struct stat info {};
  if (lstat(link.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return std::nullopt;
  char target[PATH_MAX];
  ssize_t size = readlink(link.c_str(), target, sizeof target - 1);
  if (size <= 0) return std::nullopt;
  return std::string(target, size_t(size));
}

std::optional<std::string> CanonicalHostPath(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) return std::nullopt;
  std::string canonical = resolved;
  free(resolved);
  return canonical;
}

int64_t HostFreeBytes(const std::string& folder) {
  struct statvfs info {};
  if (statvfs(folder.c_str(), &info) != 0) return 0;
  // Blocks open to ordinary users times the block size: 1000 blocks of 4096 bytes give 4096000.
  return int64_t(info.f_bavail) * int64_t(info.f_frsize);
}
