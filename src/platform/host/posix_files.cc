#include "platform/host/posix_files.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <random>

#include "platform/host/posix_error.h"

namespace host {

int DescriptorOf(HostFile file) {
  return int(file);
}

int DescriptorOf(HostFolder folder) {
  return folder == HostFolder::kNone ? AT_FDCWD : int(folder);
}

Descriptor::~Descriptor() {
  if (fd >= 0) close(fd);
}

namespace {

// The thread's own /proc/thread-self/fd, held, so that a handle that
// opens nothing is opened for real by one name from a folder. A thread's
// own: a read-ahead thread has a table of handles of its own.
int OwnDescriptors() {
  static thread_local Descriptor held;
  if (held.fd < 0) held.fd = open("/proc/thread-self/fd", O_PATH | O_DIRECTORY | O_CLOEXEC);
  return held.fd;
}

}  // namespace

int Reopen(int look, const struct stat& info, int flags) {
  const int own = OwnDescriptors();
  if (own < 0) return -1;
  char number[16];
  std::snprintf(number, sizeof number, "%d", look);
  flags |= O_CLOEXEC;
  static const uid_t user = geteuid();
  if ((flags & O_ACCMODE) == O_RDONLY && (user == 0 || user == info.st_uid)) {
    int fd = openat(own, number, flags | O_NOATIME);
    if (fd >= 0 || errno != EPERM) return fd;
  }
  return openat(own, number, flags);
}

HostError CreateTemporary(int folder, int* fd, std::string* name) {
  static thread_local std::minstd_rand numbers{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    char made[32];
    std::snprintf(made, sizeof made, ".datwacht-%08x", unsigned(numbers()));
    *fd = openat(folder, made, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (*fd >= 0) {
      *name = made;
      return HostError::kNone;
    }
    if (errno != EEXIST) return LastHostError();
  }
  return HostError::kExists;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace host
