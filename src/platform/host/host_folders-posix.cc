/*
 * Lists host folders through a DIR stream and answers questions about single paths with stat,
 * lstat and their kin. StartHostFolderReading gives a reading that the caller owns, or null;
 * NextHostFolderEntry moves it on until it gives false, and EndHostFolderReading closes the stream
 * and frees the reading.
 */
#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/host/host_folders.h"
#include "platform/host/posix_status.h"

struct HostFolderReading {
  DIR* dir = nullptr;
};

HostError StatHostPath(const std::string& path, bool follow_link, HostStatus* status) {
  struct stat info {};
  int result = follow_link ? stat(path.c_str(), &info) : lstat(path.c_str(), &info);
  if (result != 0) return LastHostError();
  *status = HostStatusOf(info);
  return HostError::kNone;
}

bool IsHostFolder(const std::string& path) {
  struct stat info {};
  // stat follows links, so a link to a folder is a folder here, and a link to nothing is not.
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsHostLink(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

HostFolderReading* StartHostFolderReading(const std::string& path, HostStatus* status) {
  DIR* dir = opendir(path.c_str());
  if (!dir) return nullptr;
  struct stat info {};
  // If fstat fails, `status` keeps what the caller had in it and the reading still starts.
  if (fstat(dirfd(dir), &info) == 0) *status = HostStatusOf(info);
  return new HostFolderReading{dir};
}

bool NextHostFolderEntry(HostFolderReading* reading, HostFolderEntry* entry) {
  while (dirent* found = readdir(reading->dir)) {
    std::string_view name = found->d_name;
    if (name == "." || name == "..") continue;
    entry->name = name;
    entry->is_folder = found->d_type == DT_DIR;
    // readdir tells a link's own type, not its target's, and may tell none; only then is the extra
    // fstatat call paid for.
    if (found->d_type == DT_LNK || found->d_type == DT_UNKNOWN) {
      struct stat target {};
      entry->is_folder =
          fstatat(dirfd(reading->dir), found->d_name, &target, 0) == 0 && S_ISDIR(target.st_mode);
    }
    // Only a type readdir itself gave counts, so a link to a file, or an entry of unknown type, is
    // not a plain file.
    entry->is_plain_file = found->d_type == DT_REG;
    return true;
  }
  return false;
}

void EndHostFolderReading(HostFolderReading* reading) {
  // Null is accepted, so the result of a failed start can be passed on.
  if (!reading) return;
  closedir(reading->dir);
  delete reading;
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
  // readlink writes no closing zero, so the length must come from its result.
  return std::string(target, size_t(size));
}

std::optional<std::string> CanonicalHostPath(const std::string& path) {
  // Given no buffer, realpath allocates one, which has to go back through free. It fails when a
  // part of the path is missing.
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) return std::nullopt;
  std::string canonical = resolved;
  free(resolved);
  return canonical;
}

int64_t HostFreeBytes(const std::string& folder) {
  struct statvfs info {};
  // A failed call gives 0, which a caller cannot tell from a full disk.
  if (statvfs(folder.c_str(), &info) != 0) return 0;
  return int64_t(info.f_bavail) * int64_t(info.f_frsize);
}
