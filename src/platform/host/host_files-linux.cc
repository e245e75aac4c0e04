#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/host/host_files.h"
#include "platform/host/host_paths.h"
#include "platform/host/posix_beneath.h"
#include "platform/host/posix_files.h"
#include "platform/host/posix_status.h"

namespace host {

namespace {

// Someone may put a new link at the name between the removal and the
// creation; the open is tried again a few times, then refused.
constexpr int kWriteAttempts = 8;

}  // namespace

HostFolder OpenHostFolder(const std::string& path) {
  int fd = OpenBeneath(path, O_PATH | O_DIRECTORY);
  return fd < 0 ? HostFolder::kNone : HostFolder(fd);
}

void CloseHostFolder(HostFolder folder) {
  if (folder != HostFolder::kNone) close(int(folder));
}

HostError StatusOfHostFolder(HostFolder folder, HostStatus* status) {
  struct stat info {};
  if (folder == HostFolder::kNone || fstat(int(folder), &info) != 0) return LastHostError();
  *status = HostStatusOf(info);
  return HostError::kNone;
}

HostError OpenHostFileToRead(HostFolder folder, const char* name, HostReadOpen how, HostFile* file,
                             HostStatus* status) {
  *file = HostFile::kNone;
  if (how == HostReadOpen::kPlain) {
    int fd = folder == HostFolder::kNone
                 ? OpenBeneath(name, O_RDONLY)
                 : openat(int(folder), name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ELOOP && folder != HostFolder::kNone)
      fd = OpenLinkBeneath(int(folder), name, O_RDONLY);
    if (fd < 0) return LastHostError();
    *file = HostFile(fd);
    return HostError::kNone;
  }
  // A handle that opens nothing first: a pipe's writer is not woken nor a
  // device touched, and only a regular file is opened through it.
  Descriptor at;
  const int look = O_PATH | (how == HostReadOpen::kNoWaitNoLink ? O_NOFOLLOW : 0);
  if (folder == HostFolder::kNone) {
    at.fd = OpenBeneath(name, look);
  } else {
    at.fd = openat(int(folder), name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat link {};
    if (at.fd >= 0 && how == HostReadOpen::kNoWait && fstat(at.fd, &link) == 0 &&
        S_ISLNK(link.st_mode)) {
      close(at.fd);
      at.fd = OpenLinkBeneath(int(folder), name, O_PATH);
    }
  }
  if (at.fd < 0) return LastHostError();
  struct stat info {};
  if (fstat(at.fd, &info) != 0) return LastHostError();
  if (S_ISLNK(info.st_mode)) return HostError::kIsLink;
  if (!S_ISREG(info.st_mode)) return HostError::kNoDevice;
  const int fd = Reopen(at.fd, info, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return LastHostError();
  *file = HostFile(fd);
  // The handle opened is the one looked at: its status is the file's.
  if (status) *status = HostStatusOf(info);
  return HostError::kNone;
}

HostError OpenHostFileToWrite(HostFolder folder, const char* name, bool append, HostFile* file,
                              bool* replaced_link) {
  *file = HostFile::kNone;
  *replaced_link = false;
  BeneathParent parent;
  if (folder == HostFolder::kNone) {
    if (!OpenParentBeneath(name, &parent)) return LastHostError();
    name = parent.name.c_str();
  }
  const int at = folder == HostFolder::kNone ? ParentDescriptor(parent) : int(folder);
  for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
    Descriptor look;
    look.fd = openat(at, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (look.fd < 0) {
      if (errno != ENOENT) return LastHostError();
      int fd = openat(at, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd >= 0) {
        *file = HostFile(fd);
        return HostError::kNone;
      }
      if (errno == EEXIST) continue;
      return LastHostError();
    }
    struct stat info {};
    if (fstat(look.fd, &info) != 0) return LastHostError();
    if (S_ISDIR(info.st_mode)) return HostError::kRefused;
    // A device is written as DOS writes one; nobody but the system makes
    // one.
    const bool device = S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode);
    if ((S_ISREG(info.st_mode) || device) && info.st_nlink == 1) {
      // Written only as the file looked at, never through a name put there
      // since.
      int fd = Reopen(look.fd, info, O_WRONLY | O_NOCTTY | (append ? O_APPEND : 0));
      if (fd < 0) return LastHostError();
      if (!append && !device && ftruncate(fd, 0) != 0) {
        HostError error = LastHostError();
        close(fd);
        return error;
      }
      *file = HostFile(fd);
      return HostError::kNone;
    }
    // A link, a pipe, a device or a file with another name too: a new file
    // takes the name, and what was there is never written.
    int fd = -1;
    std::string temporary;
    HostError error = CreateTemporary(at, &fd, &temporary);
    if (error != HostError::kNone) return error;
    if (renameat(at, temporary.c_str(), at, name) != 0) {
      error = LastHostError();
      unlinkat(at, temporary.c_str(), 0);
      close(fd);
      return error;
    }
    *replaced_link = true;
    *file = HostFile(fd);
    return HostError::kNone;
  }
  return HostError::kRefused;
}

HostError ReadHostFile(HostFile file, char* bytes, size_t count, size_t* got) {
  ssize_t result = read(DescriptorOf(file), bytes, count);
  *got = result > 0 ? size_t(result) : 0;
  return result < 0 ? LastHostError() : HostError::kNone;
}

HostError ReadHostFileAt(HostFile file, int64_t offset, char* bytes, size_t count, size_t* got) {
  ssize_t result = pread(DescriptorOf(file), bytes, count, off_t(offset));
  *got = result > 0 ? size_t(result) : 0;
  return result < 0 ? LastHostError() : HostError::kNone;
}

HostError WriteHostFile(HostFile file, std::string_view bytes, size_t* written) {
  ssize_t result = write(DescriptorOf(file), bytes.data(), bytes.size());
  *written = result > 0 ? size_t(result) : 0;
  return result < 0 ? LastHostError() : HostError::kNone;
}

// A file that cannot be put on a disk (a pipe, a device) has nothing to wait
// for.
HostError SyncHostFile(HostFile file) {
  if (fdatasync(DescriptorOf(file)) == 0 || errno == EINVAL) return HostError::kNone;
  return LastHostError();
}

HostError CloseHostFile(HostFile file) {
  return close(DescriptorOf(file)) != 0 ? LastHostError() : HostError::kNone;
}

HostError StatusOfHostFile(HostFile file, HostStatus* status) {
  struct stat info {};
  if (fstat(DescriptorOf(file), &info) != 0) return LastHostError();
  *status = HostStatusOf(info);
  return HostError::kNone;
}

HostError StatHostName(HostFolder folder, const char* name, bool follow_link, HostStatus* status) {
  if (folder == HostFolder::kNone) return StatHostPath(name, follow_link, status);
  struct stat info {};
  if (fstatat(int(folder), name, &info, AT_SYMLINK_NOFOLLOW) != 0) return LastHostError();
  if (follow_link && S_ISLNK(info.st_mode)) {
    // Followed from the drive's root: a link out of the drive stays a link.
    Descriptor target;
    target.fd = OpenLinkBeneath(int(folder), name, O_PATH);
    if (target.fd < 0 || fstat(target.fd, &info) != 0) return LastHostError();
  }
  *status = HostStatusOf(info);
  return HostError::kNone;
}

HostError WriteHostFileAt(HostFile file, int64_t offset, std::string_view bytes, size_t* written) {
  ssize_t result = pwrite(DescriptorOf(file), bytes.data(), bytes.size(), off_t(offset));
  *written = result > 0 ? size_t(result) : 0;
  return result < 0 ? LastHostError() : HostError::kNone;
}

HostError SetHostFileSize(HostFile file, int64_t size) {
  return ftruncate(DescriptorOf(file), off_t(size)) != 0 ? LastHostError() : HostError::kNone;
}

HostError SetHostFilePosition(HostFile file, int64_t offset) {
  return lseek(DescriptorOf(file), off_t(offset), SEEK_SET) < 0 ? LastHostError()
                                                                : HostError::kNone;
}

HostError NextHostFileData(HostFile file, int64_t offset, int64_t* start, int64_t* end) {
  const int fd = DescriptorOf(file);
  struct stat info {};
  if (fstat(fd, &info) != 0) return LastHostError();
  *start = *end = info.st_size;
  if (offset >= info.st_size) return HostError::kNone;
  off_t data = lseek(fd, off_t(offset), SEEK_DATA);
  if (data < 0) {
    // ENXIO: nothing but a hole from there on; EINVAL: no holes known.
    if (errno == ENXIO) return HostError::kNone;
    if (errno != EINVAL) return LastHostError();
    *start = offset;
    return HostError::kNone;
  }
  off_t hole = lseek(fd, data, SEEK_HOLE);
  *start = data;
  *end = hole < 0 ? info.st_size : hole;
  return HostError::kNone;
}

// A write lease is granted only while no one else has the file open, and
// keeps others out until the descriptor is closed. Without the right to a
// lease (not the file's owner) or where the file system has none, the locks
// are all that can be seen: a POSIX or OFD lock on any part of the file,
// and an flock, which the program then holds itself until the close.
bool HostFileHeldElsewhere(HostFile file) {
  const int fd = DescriptorOf(file);
  if (fcntl(fd, F_SETLEASE, F_WRLCK) == 0) return false;
  int error = errno;
  if (error == EAGAIN || error == EBUSY || error == EWOULDBLOCK) return true;
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  if (fcntl(fd, F_OFD_GETLK, &whole) == 0 && whole.l_type != F_UNLCK) return true;
  int taken;
  do {
    taken = flock(fd, LOCK_EX | LOCK_NB);
  } while (taken != 0 && errno == EINTR);
  return taken != 0 && errno == EWOULDBLOCK;
}

}  // namespace host
