#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host/host_lock.h"

namespace host {

namespace {

// The directory's descriptor, kept open so that the lock lasts; the system
// lets go of it when the process ends, however it ends. It is held also
// where its file system takes no lock.
int g_held = -1;
bool g_locked = false;
dev_t g_device = 0;
ino_t g_inode = 0;

}  // namespace

HostLock LockHostCurrentDirectory(HostFolder* held) {
  *held = HostFolder::kNone;
  int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return HostLock::kNotPossible;
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    close(fd);
    return HostLock::kNotPossible;
  }
  // A lock of this process on another descriptor would stand in its way.
  if (g_held >= 0 && info.st_dev == g_device && info.st_ino == g_inode) {
    close(fd);
    *held = HostFolder(g_held);
    return g_locked ? HostLock::kTaken : HostLock::kNotPossible;
  }
  int taken;
  do {
    taken = flock(fd, LOCK_EX | LOCK_NB);
  } while (taken != 0 && errno == EINTR);
  if (taken != 0 && errno == EWOULDBLOCK) {
    close(fd);
    return HostLock::kHeldByOther;
  }
  if (g_held >= 0) close(g_held);
  g_held = fd;
  g_locked = taken == 0;
  g_device = info.st_dev;
  g_inode = info.st_ino;
  *held = HostFolder(fd);
  return g_locked ? HostLock::kTaken : HostLock::kNotPossible;
}

}  // namespace host
