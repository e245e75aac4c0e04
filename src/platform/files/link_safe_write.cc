#include "platform/files/link_safe_write.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Someone may put a new link at the name between the removal and the
// creation; the open is tried again a few times, then refused.
constexpr int kAttempts = 8;

}  // namespace

WriteOpening OpenToWrite(const std::string& path, bool append) {
  WriteOpening opening;
  int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    opening.fd = open(path.c_str(), flags, 0666);
    if (opening.fd >= 0 || errno != ELOOP) return opening;
    // ELOOP with O_NOFOLLOW: the name is a link, unless it changed since.
    if (!IsSymbolicLink(path)) continue;
    if (unlink(path.c_str()) != 0 && errno != ENOENT) return opening;
    opening.replaced_link = true;
    opening.fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (opening.fd >= 0 || errno != EEXIST) return opening;
  }
  errno = EACCES;
  return opening;
}

bool IsSymbolicLink(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}
