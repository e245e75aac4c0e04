/*
 * Sorts errno values into the HostError kinds, with kOther for a value that has none of its own.
 */
#include "platform/host/posix_error.h"

#include <errno.h>

namespace host {

HostError HostErrorOf(int error) {
  switch (error) {
    case 0:
      return HostError::kNone;
    case ENOENT:
      return HostError::kNotFound;
    case ENOTDIR:
      return HostError::kNotAFolder;
    case EACCES:
    case EPERM:
      return HostError::kRefused;
    case ETXTBSY:
    case EBUSY:
    case EAGAIN:
      return HostError::kInUse;
    case EROFS:
      return HostError::kReadOnlyDisk;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return HostError::kDiskFull;
    case ENAMETOOLONG:
      return HostError::kNameTooLong;
    // An open with O_NOFOLLOW fails with ELOOP on a symbolic link; OpenBeneath also gives it for a
    // path leading out of its root.
    case ELOOP:
      return HostError::kIsLink;
    case ENXIO:
      return HostError::kNoDevice;
    case EMFILE:
    case ENFILE:
      return HostError::kNoHandles;
    case EXDEV:
      return HostError::kCrossDevice;
    case EEXIST:
      return HostError::kExists;
    case EINTR:
      return HostError::kInterrupted;
    default:
      // EWOULDBLOCK is EAGAIN on Linux, but not everywhere.
      return error == EWOULDBLOCK ? HostError::kInUse : HostError::kOther;
  }
}

// Ask right after the failed call: a later one, even a close, may overwrite errno.
HostError LastHostError() {
  return HostErrorOf(errno);
}

}  // namespace host
