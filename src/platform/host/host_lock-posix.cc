#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host/host_lock.h"

namespace {

// The locked directory's descriptor, kept open so that the lock lasts; the
// system lets go of it when the process ends, however it ends.
int g_locked = -1;
dev_t g_device = 0;
ino_t g_inode = 0;

}  // namespace

HostLock LockHostCurrentDirectory() {
  int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return HostLock::kNotPossible;
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    close(fd);
    return HostLock::kNotPossible;
  }
  // A lock of this process on another descriptor would stand in its way.
  if (g_locked >= 0 && info.st_dev == g_device && info.st_ino == g_inode) {
    close(fd);
    return HostLock::kTaken;
  }
  int taken;
  do {
    taken = flock(fd, LOCK_EX | LOCK_NB);
  } while (taken != 0 && errno == EINTR);
  if (taken != 0) {
    int error = errno;
    close(fd);
    return error == EWOULDBLOCK ? HostLock::kHeldByOther : HostLock::kNotPossible;
  }
  if (g_locked >= 0) close(g_locked);
  g_locked = fd;
  g_device = info.st_dev;
  g_inode = info.st_ino;
  return HostLock::kTaken;
}
