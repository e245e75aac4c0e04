#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "platform/host/host_folders.h"
#include "platform/host/host_paths.h"
#include "platform/host/posix_beneath.h"
#include "platform/host/posix_status.h"

namespace host {

// getdents64 is Linux's: opendir would take a fresh buffer for every folder,
// and a run reads thousands of them.
struct HostFolderReading {
  int folder = -1;
  // Where a link among the entries is followed from.
  std::string path;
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
  if (!BelowHeldRoot(path)) {
    int result = follow_link ? stat(path.c_str(), &info) : lstat(path.c_str(), &info);
    if (result != 0) return LastHostError();
  } else {
    // From the root's handle: a link on the way out of the drive is a link
    // where none is followed.
    const int fd = OpenBeneath(path, O_PATH | (follow_link ? 0 : O_NOFOLLOW));
    // Without a free handle a look by the path itself, which changes nothing
    // and opens nothing, still tells what is there.
    if (fd < 0 && (errno == EMFILE || errno == ENFILE)) {
      int result = follow_link ? stat(path.c_str(), &info) : lstat(path.c_str(), &info);
      if (result != 0) return LastHostError();
      *status = HostStatusOf(info);
      return HostError::kNone;
    }
    if (fd < 0) return LastHostError();
    const int result = fstat(fd, &info);
    close(fd);
    if (result != 0) return LastHostError();
  }
  *status = HostStatusOf(info);
  return HostError::kNone;
}

bool IsHostFolder(const std::string& path) {
  HostStatus status;
  return StatHostPath(path, true, &status) == HostError::kNone && status.kind == HostKind::kFolder;
}

bool IsHostLink(const std::string& path) {
  HostStatus status;
  return StatHostPath(path, false, &status) == HostError::kNone && status.kind == HostKind::kLink;
}

HostFolderReading* StartHostFolderReading(const std::string& path, HostStatus* status) {
  const int folder = OpenBeneath(path, O_RDONLY | O_DIRECTORY);
  if (folder < 0) return nullptr;
  struct stat info {};
  if (fstat(folder, &info) == 0) *status = HostStatusOf(info);
  HostFolderReading* reading = t_spare ? t_spare.release() : new HostFolderReading;
  reading->folder = folder;
  reading->path = path;
  reading->at = reading->end = 0;
  return reading;
}

bool NextHostFolderEntry(HostFolderReading* reading, HostFolderEntry* entry) {
  for (;;) {
    if (reading->at == reading->end) {
      const ssize_t got = getdents64(reading->folder, reading->entries, sizeof reading->entries);
      if (got <= 0) return false;
      reading->at = 0;
      reading->end = size_t(got);
    }
    const auto* found = reinterpret_cast<const dirent64*>(reading->entries + reading->at);
    reading->at += found->d_reclen;
    std::string_view name = found->d_name;
    if (name == "." || name == "..") continue;
    entry->name = name;
    entry->is_folder = found->d_type == DT_DIR;
    if (found->d_type == DT_LNK || found->d_type == DT_UNKNOWN) {
      // A link to a folder off the drive is no folder of it.
      HostStatus target;
      entry->is_folder =
          StatHostPath(JoinHostPath(reading->path, name), true, &target) == HostError::kNone &&
          target.kind == HostKind::kFolder;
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
  BeneathParent parent;
  if (!OpenParentBeneath(path, &parent)) return false;
  const int at = ParentDescriptor(parent);
  if (mkdirat(at, parent.name.c_str(), 0777) != 0) return false;
  // Made, and a folder itself: a link put in its place ends here.
  const int made = openat(at, parent.name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (made < 0) return false;
  close(made);
  return true;
}

bool MakeHostLink(const std::string& target, const std::string& link) {
  BeneathParent parent;
  return OpenParentBeneath(link, &parent) &&
         symlinkat(target.c_str(), ParentDescriptor(parent), parent.name.c_str()) == 0;
}

std::optional<std::string> ReadHostLink(const std::string& link) {
  BeneathParent parent;
  if (!OpenParentBeneath(link, &parent)) return std::nullopt;
  const int at = ParentDescriptor(parent);
  struct stat info {};
  if (fstatat(at, parent.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(info.st_mode))
    return std::nullopt;
  char target[PATH_MAX];
  ssize_t size = readlinkat(at, parent.name.c_str(), target, sizeof target - 1);
  if (size <= 0) return std::nullopt;
  return std::string(target, size_t(size));
}

std::optional<std::string> CanonicalHostPath(const std::string& path) {
  if (BelowHeldRoot(path)) {
    // Where the folder reached from its root stands, by its handle.
    const int fd = OpenBeneath(path, O_PATH);
    if (fd < 0) return std::nullopt;
    char own[40];
    std::snprintf(own, sizeof own, "/proc/thread-self/fd/%d", fd);
    char at[PATH_MAX];
    ssize_t size = readlink(own, at, sizeof at);
    close(fd);
    if (size <= 0 || size_t(size) == sizeof at) return std::nullopt;
    return std::string(at, size_t(size));
  }
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) return std::nullopt;
  std::string canonical = resolved;
  free(resolved);
  return canonical;
}

int64_t HostFreeBytes(const std::string& folder) {
  const int fd = OpenBeneath(folder, O_PATH | O_DIRECTORY);
  if (fd < 0) return 0;
  struct statvfs info {};
  const int result = fstatvfs(fd, &info);
  close(fd);
  if (result != 0) return 0;
  return int64_t(info.f_bavail) * int64_t(info.f_frsize);
}

}  // namespace host
