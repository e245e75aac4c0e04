#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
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

bool IsLink(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Whether /proc/locks shows a lock on the file: an flock, POSIX or OFD lock,
// or a lease, of any process. The line holds "MAJ:MIN:INODE", the device in
// hex.
bool IsLockedByAnyone(const HostStatus& status) {
  int fd = open("/proc/locks", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string table;
  char chunk[16384];
  ssize_t got;
  while ((got = read(fd, chunk, sizeof chunk)) > 0 || (got < 0 && errno == EINTR))
    if (got > 0) table.append(chunk, size_t(got));
  close(fd);
  char wanted[64];
  dev_t device = dev_t(status.device);
  std::snprintf(wanted, sizeof wanted, " %02x:%02x:%llu ", major(device), minor(device),
                static_cast<unsigned long long>(status.inode));
  return table.find(wanted) != std::string::npos;
}

}  // namespace

HostFolder OpenHostFolder(const std::string& path) {
  int fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  return fd < 0 ? HostFolder::kNone : HostFolder(fd);
}

void CloseHostFolder(HostFolder folder) {
  if (folder != HostFolder::kNone) close(int(folder));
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

HostError OpenHostFileToWrite(const std::string& path, bool append, HostFile* file,
                              bool* replaced_link) {
  *file = HostFile::kNone;
  *replaced_link = false;
  int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
    int fd = open(path.c_str(), flags, 0666);
    if (fd >= 0) *file = HostFile(fd);
    if (fd >= 0 || errno != ELOOP) return fd >= 0 ? HostError::kNone : LastHostError();
    // ELOOP with O_NOFOLLOW: the name is a link, unless it changed since.
    if (!IsLink(path)) continue;
    if (unlink(path.c_str()) != 0 && errno != ENOENT) return LastHostError();
    *replaced_link = true;
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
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

// A write lease is granted only while no one else has the file open, and
// keeps others out until the descriptor is closed. Without the right to a
// lease (not the file's owner) or where the file system has none, the locks
// are all that can be seen.
bool HostFileHeldElsewhere(HostFile file, const HostStatus& status) {
  if (fcntl(DescriptorOf(file), F_SETLEASE, F_WRLCK) == 0) return false;
  int error = errno;
  if (error == EAGAIN || error == EBUSY || error == EWOULDBLOCK) return true;
  return IsLockedByAnyone(status);
}
