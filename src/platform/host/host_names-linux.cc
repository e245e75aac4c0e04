#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/host/host_names.h"
#include "platform/host/host_paths.h"
#include "platform/host/posix_beneath.h"
#include "platform/host/posix_files.h"
#include "platform/host/posix_status.h"

namespace host {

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
HostError MoveHostName(HostFolder from, const char* name, HostFolder to, const char* to_name) {
  if (renameat2(DescriptorOf(from), name, DescriptorOf(to), to_name, RENAME_NOREPLACE) == 0)
    return HostError::kNone;
  return errno == EINVAL ? HostError::kCrossDevice : LastHostError();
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
  std::snprintf(own, sizeof own, "/proc/thread-self/fd/%d", DescriptorOf(made.file));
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

// The last closes of deleted files, made by a thread of their own. Never
// destroyed: the thread may still wait while the process ends.
struct LastCloses {
  std::mutex lock;
  std::condition_variable waiting;  // the thread, for handles
  std::condition_variable closed;   // EndHostDeletions, for their closes
  std::vector<int> handles;
  bool closing = false;
  bool started = false;
};

LastCloses& Closes() {
  static LastCloses* closes = new LastCloses;
  return *closes;
}

void CloseInTurn() {
  LastCloses& closes = Closes();
  std::vector<int> taken;
  std::unique_lock<std::mutex> hold(closes.lock);
  for (;;) {
    closes.waiting.wait(hold, [&] { return !closes.handles.empty(); });
    taken.swap(closes.handles);
    closes.closing = true;
    hold.unlock();
    for (int fd : taken) close(fd);
    taken.clear();
    hold.lock();
    closes.closing = false;
    if (closes.handles.empty()) closes.closed.notify_all();
  }
}

// Its signals go to the program's own thread.
bool StartClosing() {
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  bool started = true;
  try {
    std::thread(CloseInTurn).detach();
  } catch (const std::system_error&) {
    started = false;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return started;
}

}  // namespace

void CloseDeletedHostFile(HostFile file) {
  struct stat info {};
  if (fstat(DescriptorOf(file), &info) == 0 && info.st_nlink == 0) {
    LastCloses& closes = Closes();
    std::lock_guard<std::mutex> hold(closes.lock);
    if (closes.started || (closes.started = StartClosing())) {
      closes.handles.push_back(DescriptorOf(file));
      closes.waiting.notify_one();
      return;
    }
  }
  CloseHostFile(file);
}

void EndHostDeletions() {
  LastCloses& closes = Closes();
  {
    std::unique_lock<std::mutex> hold(closes.lock);
    closes.closed.wait(hold, [&] { return closes.handles.empty() && !closes.closing; });
  }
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

}  // namespace host
