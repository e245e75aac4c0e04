// failing_sync: preloaded into a run by a test, makes the wait for the disk
// fail as a full disk would (ENOSPC) for the log once it is longer than
// DATWACHT_TEST_SYNC_LIMIT bytes: the lines written are there, but cannot be
// put on the disk.
#include <dlfcn.h>
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool LogBeyondLimit(int fd) {
  const char* limit = std::getenv("DATWACHT_TEST_SYNC_LIMIT");
  if (!limit) return false;
  char link[64], path[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = readlink(link, path, sizeof path - 1);
  if (length <= 0) return false;
  path[length] = '\0';
  const char* name = std::strrchr(path, '/');
  struct stat info {};
  return name && std::strcmp(name, "/datwacht.log") == 0 && fstat(fd, &info) == 0 &&
         info.st_size > std::atoll(limit);
}

}  // namespace

extern "C" int fdatasync(int fd) {
  if (LogBeyondLimit(fd)) {
    errno = ENOSPC;
    return -1;
  }
  static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
  return real(fd);
}
