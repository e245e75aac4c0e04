#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/host/host_files.h"
#include "platform/host/posix_status.h"

namespace {

int DescriptorOf(HostFile file) {
  return int(file);
}

int DescriptorOf(HostFolder folder) {
  return folder == HostFolder::kNone ? AT_FDCWD : int(folder);
}

// Someone may put a new link at the name between the removal and the
// creation; the open is tried again a few times, then refused.
constexpr int kWriteAttempts = 8;

bool IsLink(int folder, const char* name) {
  struct stat info {};
  return fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

}  // namespace

HostFolder OpenHostFolder(const std::string& path) {
  int fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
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

HostError OpenHostFileToRead(HostFolder folder, const char* name, HostReadOpen how,
                             HostFile* file) {
  int flags = O_RDONLY | O_CLOEXEC;
  if (how != HostReadOpen::kPlain) flags |= O_NONBLOCK | O_NOCTTY;
  if (how == HostReadOpen::kNoWaitNoLink) flags |= O_NOFOLLOW;
  int fd = folder == HostFolder::kNone ? open(name, flags) : openat(int(folder), name, flags);
  *file = fd < 0 ? HostFile::kNone : HostFile(fd);
  return fd < 0 ? LastHostError() : HostError::kNone;
}

HostError OpenHostFileToWrite(HostFolder folder, const char* name, bool append, HostFile* file,
                              bool* replaced_link) {
  *file = HostFile::kNone;
  *replaced_link = false;
  const int at = DescriptorOf(folder);
  int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
    int fd = openat(at, name, flags, 0666);
    if (fd >= 0) *file = HostFile(fd);
    if (fd >= 0 || errno != ELOOP) return fd >= 0 ? HostError::kNone : LastHostError();
    // ELOOP with O_NOFOLLOW: the name is a link, unless it changed since.
    if (!IsLink(at, name)) continue;
    if (unlinkat(at, name, 0) != 0 && errno != ENOENT) return LastHostError();
    *replaced_link = true;
    fd = openat(at, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) *file = HostFile(fd);
    if (fd >= 0 || errno != EEXIST) return fd >= 0 ? HostError::kNone : LastHostError();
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
  struct stat info {};
  if (fstatat(DescriptorOf(folder), name, &info, follow_link ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
    return LastHostError();
  *status = HostStatusOf(info);
  return HostError::kNone;
}

HostError DeleteHostName(HostFolder folder, const char* name) {
  int result = folder == HostFolder::kNone ? unlink(name) : unlinkat(int(folder), name, 0);
  return result != 0 ? LastHostError() : HostError::kNone;
}

// A file system without a rename that keeps what is there (EINVAL) is
// treated as another one: the copy is made new, never over a file.
HostError RenameHostName(HostFolder folder, const char* name, const std::string& to) {
  if (renameat2(DescriptorOf(folder), name, AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    return HostError::kNone;
  return errno == EINVAL ? HostError::kCrossDevice : LastHostError();
}

HostError CreateHostFile(const std::string& path, HostFile* file) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return LastHostError();
  *file = HostFile(fd);
  return HostError::kNone;
}

HostError CreateHostFile(HostFolder folder, const char* name, HostFile* file) {
  int fd = openat(DescriptorOf(folder), name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  0666);
  if (fd < 0) return LastHostError();
  *file = HostFile(fd);
  return HostError::kNone;
}

HostError ReplaceHostName(HostFolder folder, const char* name, const char* new_name) {
  const int at = DescriptorOf(folder);
  return renameat(at, name, at, new_name) == 0 ? HostError::kNone : LastHostError();
}

HostError DeleteHostFile(HostFolder folder, const char* name, HostFile file, bool link) {
  struct stat before {};
  if (!link && fstat(DescriptorOf(file), &before) != 0) return LastHostError();
  if (unlinkat(DescriptorOf(folder), name, 0) != 0) return LastHostError();
  // The file keeps its other names, if any; the one that went is counted.
  struct stat after {};
  if (!link && (fstat(DescriptorOf(file), &after) != 0 || after.st_nlink >= before.st_nlink))
    return HostError::kNotFound;
  return HostError::kNone;
}

// A write lease is granted only while no one else has the file open, and
// keeps others out until the descriptor is closed. Without the right to a
// lease (not the file's owner) or where the file system has none, the locks
// are all that can be seen: a POSIX or OFD lock on any part of the file,
// and an flock, which the program then holds itself until the close.
bool HostFileHeldElsewhere(HostFile file, const HostStatus&) {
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
