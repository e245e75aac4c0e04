#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <thread>

#include "platform/host/host_read_ahead.h"
#include "platform/host/posix_files.h"

namespace host {

namespace {

// ThreadSanitizer knows one table of handles for a process: a handle
// number that two tables each use for a file of their own would look to it
// like one handle used by two threads.
#if defined(__SANITIZE_THREAD__)
constexpr bool kTableOfItsOwn = false;
#else
constexpr bool kTableOfItsOwn = true;
#endif

}  // namespace

bool HostHandsOverReadAhead() {
  return true;
}

void EnterReadAheadThread(HostFolder folder) {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  // A table of handles of its own: the threads' opens and closes do not
  // wait for each other on the process's one table. It would start as a
  // copy of the process's; all but the folder and the standard handles go
  // at once, so that no file, pipe or lock the program lets go of stays
  // open here. Where the system cannot do that, the table stays shared.
  const int keep = DescriptorOf(folder);
  if (!kTableOfItsOwn || keep < 3 || close_range(unsigned(keep) + 1, ~0U, CLOSE_RANGE_UNSHARE) != 0)
    return;
  if (keep > 3) close_range(3, unsigned(keep) - 1, 0);
}

size_t HostProcessorsToUse() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return size_t(CPU_COUNT(&set));
  // More processors than a set holds: all of them, as far as is known.
  const unsigned all = std::thread::hardware_concurrency();
  return all > 0 ? all : 1;
}

TailWarmth WarmHostFileTail(HostFolder folder, const char* name, size_t tail) {
  // A handle on the name alone opens nothing: no pipe's writer is woken and
  // no device is touched while the kind is not known.
  Descriptor at;
  at.fd = openat(folder == HostFolder::kNone ? AT_FDCWD : int(folder), name,
                 O_PATH | O_NOFOLLOW | O_CLOEXEC);
  struct stat info {};
  if (at.fd < 0 || fstat(at.fd, &info) != 0 || !S_ISREG(info.st_mode)) return TailWarmth::kNotRead;
  // Opened again through the handle, so it is the file just looked at.
  Descriptor file;
  file.fd = Reopen(at.fd, info, O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (file.fd < 0) return TailWarmth::kNotRead;
  char bytes[512];
  size_t count = tail < sizeof bytes ? tail : sizeof bytes;
  if (off_t(count) > info.st_size) count = size_t(info.st_size);
  if (count == 0) return TailWarmth::kCached;
  const off_t offset = info.st_size - off_t(count);
  iovec buffer{bytes, count};
  // Asked first without waiting for the disk: what is there already tells
  // whether the folder is in the cache.
  const ssize_t got = preadv2(file.fd, &buffer, 1, offset, RWF_NOWAIT);
  if (got == ssize_t(count)) return TailWarmth::kCached;
  // A read that may not wait has asked the disk for what it missed, and
  // the thread goes on to the next file; where the file system cannot read
  // so, or gave a part, the disk is asked here.
  if (got < 0 && errno == EAGAIN) return TailWarmth::kRead;
  return readahead(file.fd, offset, count) == 0 ? TailWarmth::kRead : TailWarmth::kNotRead;
}

}  // namespace host
