/*
 * Turns a stat result into a HostStatus without asking the system again.
 */
#include "platform/host/posix_status.h"

namespace host {

HostStatus HostStatusOf(const struct stat& info) {
  // A socket matches no test below and keeps the default kind.
  HostStatus status;
  if (S_ISREG(info.st_mode))
    status.kind = HostKind::kFile;
  else if (S_ISDIR(info.st_mode))
    status.kind = HostKind::kFolder;
  else if (S_ISLNK(info.st_mode))
    status.kind = HostKind::kLink;
  else if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) || S_ISFIFO(info.st_mode))
    status.kind = HostKind::kDevice;
  status.device = uint64_t(info.st_dev);
  status.inode = uint64_t(info.st_ino);
  status.size = int64_t(info.st_size);
  status.changed = {int64_t(info.st_mtim.tv_sec), int64_t(info.st_mtim.tv_nsec)};
  // Mode bits alone decide, not the user's rights: 0444 is read-only, 0644 is not.
  status.read_only = (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  return status;
}

}  // namespace host
