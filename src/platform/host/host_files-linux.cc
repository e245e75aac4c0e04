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

struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

// /proc/self/fd, held, so that a handle that opens nothing is opened for
// real by one name from a folder.
int OwnDescriptors() {
  static std::atomic<int> held{-1};
  int fd = held.load(std::memory_order_acquire);
  if (fd >= 0) return fd;
  int opened = open("/proc/self/fd", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (opened < 0) return -1;
  if (!held.compare_exchange_strong(fd, opened)) {
    close(opened);
    return fd;
  }
  return opened;
}

// The file `look` holds, opened with `flags` as that very file: no name is
// walked again. Its time of last access stays where the system lets the
// program keep it (the owner, or root).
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

// A new file under a name of its own beside the one it is to take.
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

HostError DeleteHostName(HostFolder folder, const char* name) {
  BeneathParent parent;
  if (folder == HostFolder::kNone) {
    if (!OpenParentBeneath(name, &parent)) return LastHostError();
    name = parent.name.c_str();
  }
  const int at = folder == HostFolder::kNone ? ParentDescriptor(parent) : int(folder);
  return unlinkat(at, name, 0) != 0 ? LastHostError() : HostError::kNone;
}

// A file system without a rename that keeps what is there (EINVAL) is
// treated as another one: the copy is made new, never over a file.
HostError RenameHostName(HostFolder folder, const char* name, const std::string& to) {
  BeneathParent parent;
  if (!OpenParentBeneath(to, &parent)) return LastHostError();
  if (renameat2(DescriptorOf(folder), name, ParentDescriptor(parent), parent.name.c_str(),
                RENAME_NOREPLACE) == 0)
    return HostError::kNone;
  return errno == EINVAL ? HostError::kCrossDevice : LastHostError();
}

HostError MoveHostName(HostFolder from, const char* name, HostFolder to, const char* to_name) {
  if (renameat2(DescriptorOf(from), name, DescriptorOf(to), to_name, RENAME_NOREPLACE) == 0)
    return HostError::kNone;
  return errno == EINVAL ? HostError::kCrossDevice : LastHostError();
}

HostError CreateHostFile(const std::string& path, HostFile* file) {
  BeneathParent parent;
  if (!OpenParentBeneath(path, &parent)) return LastHostError();
  int fd = openat(ParentDescriptor(parent), parent.name.c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return LastHostError();
  *file = HostFile(fd);
  return HostError::kNone;
}

HostError CreateNamelessHostFile(HostFolder folder, HostNewFile* made) {
  made->temporary.clear();
  int fd = openat(DescriptorOf(folder), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  // Some file systems have no files without a name.
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    HostError error = CreateTemporary(DescriptorOf(folder), &fd, &made->temporary);
    if (error != HostError::kNone) return error;
  }
  if (fd < 0) return LastHostError();
  made->file = HostFile(fd);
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

namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the temporary name of `made` still is the file itself.
bool TemporaryIsFile(int folder, const HostNewFile& made) {
  struct stat at {
  }, own{};
  return fstatat(folder, made.temporary.c_str(), &at, AT_SYMLINK_NOFOLLOW) == 0 &&
         fstat(DescriptorOf(made.file), &own) == 0 && SameFile(at, own);
}

}  // namespace

HostError NameHostFile(HostFolder folder, HostNewFile& made, const char* name) {
  const int at = DescriptorOf(folder);
  if (!made.temporary.empty()) {
    if (!TemporaryIsFile(at, made)) return HostError::kNotFound;
    if (renameat2(at, made.temporary.c_str(), at, name, RENAME_NOREPLACE) != 0)
      return LastHostError();
    // Named now: it stays when the handle goes.
    made.temporary.clear();
    return HostError::kNone;
  }
  // linkat never replaces a name. By the handle itself where the program
  // may (root), else through its entry in /proc.
  if (linkat(DescriptorOf(made.file), "", at, name, AT_EMPTY_PATH) == 0) return HostError::kNone;
  if (errno == EEXIST) return HostError::kExists;
  char own[40];
  std::snprintf(own, sizeof own, "/proc/self/fd/%d", DescriptorOf(made.file));
  if (linkat(AT_FDCWD, own, at, name, AT_SYMLINK_FOLLOW) == 0) return HostError::kNone;
  return LastHostError();
}

void DiscardHostFile(HostFolder folder, HostNewFile& made) {
  if (made.file == HostFile::kNone) return;
  if (!made.temporary.empty() && TemporaryIsFile(DescriptorOf(folder), made))
    unlinkat(DescriptorOf(folder), made.temporary.c_str(), 0);
  close(DescriptorOf(made.file));
  made = HostNewFile{};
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

namespace {

// A folder of the program's own in each folder it deletes in, which nobody
// else may write: a judged name is moved into it, looked at there and
// removed only as the judged file; anything else goes back. Linux has no
// removal of a name only while it is a given file. Made at a folder's first
// deletion, taken away by EndHostDeletions.
struct DeletionFolder {
  dev_t device = 0;  // of the folder it lies in
  ino_t inode = 0;
  int parent = -1;
  int fd = -1;
  std::string name;
};
std::vector<DeletionFolder> g_deletion_folders;

// Only while it is still the one made; one that keeps an entry that could
// not go back stays.
void EndDeletionFolder(const DeletionFolder& made) {
  struct stat at {
  }, own{};
  if (fstatat(made.parent, made.name.c_str(), &at, AT_SYMLINK_NOFOLLOW) == 0 &&
      fstat(made.fd, &own) == 0 && SameFile(at, own))
    unlinkat(made.parent, made.name.c_str(), AT_REMOVEDIR);
  close(made.fd);
  close(made.parent);
}

// The deletion folder in `folder`; -1 with the host's error in `error`.
int DeletionFolderIn(int folder, HostError* error) {
  struct stat info {};
  if (fstat(folder, &info) != 0) {
    *error = LastHostError();
    return -1;
  }
  for (const DeletionFolder& made : g_deletion_folders)
    if (made.device == info.st_dev && made.inode == info.st_ino) return made.fd;
  static std::minstd_rand numbers{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, ".datwacht-%08x", unsigned(numbers()));
    if (mkdirat(folder, name, 0700) != 0) {
      if (errno == EEXIST) continue;
      *error = LastHostError();
      return -1;
    }
    DeletionFolder made{info.st_dev, info.st_ino, fcntl(folder, F_DUPFD_CLOEXEC, 0),
                        openat(folder, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC), name};
    struct stat own {};
    if (made.parent < 0 || made.fd < 0 || fstat(made.fd, &own) != 0 || own.st_uid != geteuid() ||
        (own.st_mode & 0077) != 0) {
      *error = made.parent < 0 || made.fd < 0 ? LastHostError() : HostError::kRefused;
      if (made.fd >= 0) close(made.fd);
      if (made.parent >= 0) close(made.parent);
      unlinkat(folder, name, AT_REMOVEDIR);
      return -1;
    }
    // Gone also when the program ends some other way.
    static const bool ended_at_exit = std::atexit(EndHostDeletions) == 0;
    (void)ended_at_exit;
    g_deletion_folders.push_back(made);
    return made.fd;
  }
  *error = HostError::kExists;
  return -1;
}

}  // namespace

void EndHostDeletions() {
  for (const DeletionFolder& made : g_deletion_folders) EndDeletionFolder(made);
  g_deletion_folders.clear();
}

HostError DeleteHostFile(HostFolder folder, const char* name, HostFile file, bool link) {
  // Without a held folder, from the one that holds the path.
  BeneathParent parent;
  if (folder == HostFolder::kNone) {
    if (!OpenParentBeneath(name, &parent)) return LastHostError();
    if (parent.folder < 0) {
      const HostPathParts parts = SplitHostPath(name);
      parent.folder = open(parts.folder.empty() ? "." : std::string(parts.folder).c_str(),
                           O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (parent.folder < 0) return LastHostError();
      parent.name = parts.name;
    }
    name = parent.name.c_str();
  }
  const int at = folder == HostFolder::kNone ? parent.folder : int(folder);
  // What is to go: the file itself, or the link to it as it is now.
  struct stat wanted {};
  if (link ? fstatat(at, name, &wanted, AT_SYMLINK_NOFOLLOW) != 0
           : fstat(DescriptorOf(file), &wanted) != 0)
    return LastHostError();
  if (link && !S_ISLNK(wanted.st_mode)) return HostError::kNotFound;
  HostError error = HostError::kNone;
  const int own = DeletionFolderIn(at, &error);
  if (own < 0) return error;
  // A name of its own for each: one that could not go back keeps it.
  static unsigned moves = 0;
  char held[16];
  std::snprintf(held, sizeof held, "%u", ++moves);
  if (renameat2(at, name, own, held, RENAME_NOREPLACE) != 0) return LastHostError();
  struct stat moved {};
  if (fstatat(own, held, &moved, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(moved, wanted) &&
      (link ? S_ISLNK(moved.st_mode) : S_ISREG(moved.st_mode))) {
    if (unlinkat(own, held, 0) == 0) return HostError::kNone;
    error = LastHostError();
    renameat2(own, held, at, name, RENAME_NOREPLACE);
    return error;
  }
  // Put there in the last moment by someone else: it goes back under its
  // name. Should the name be taken again meanwhile, it stays in the
  // program's folder, which then stays too.
  renameat2(own, held, at, name, RENAME_NOREPLACE);
  return HostError::kNotFound;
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
