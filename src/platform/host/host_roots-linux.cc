#include <errno.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <deque>
#include <vector>

#include "platform/host/host_paths.h"
#include "platform/host/host_roots.h"
#include "platform/host/posix_beneath.h"

namespace host {

namespace {

struct Root {
  std::string path;
  int fd = -1;
};

// Held for the whole world and only ever added to while it lasts, so that
// the read-ahead threads may look roots up without a lock: a slot is filled
// before the count that shows it grows.
constexpr size_t kMostRoots = 64;
std::array<Root, kMostRoots> g_roots;
std::atomic<size_t> g_root_count{0};

// What Linux itself follows of links in one path.
constexpr int kMostLinks = 40;

void CloseAll(std::vector<int>& folders) {
  for (int fd : folders) close(fd);
  folders.clear();
}

// Whether `path` is `root` or lies below it; `relative` gets the rest.
bool Below(const std::string& root, std::string_view path, std::string_view* relative) {
  if (root == "/") {
    if (path.empty() || path[0] != '/') return false;
    *relative = path.substr(1);
    return true;
  }
  if (!path.starts_with(root)) return false;
  if (path.size() == root.size()) {
    *relative = {};
    return true;
  }
  if (path[root.size()] != '/') return false;
  *relative = path.substr(root.size() + 1);
  return true;
}

// The innermost root that holds `path`.
const Root* RootOf(std::string_view path, std::string_view* relative) {
  const Root* found = nullptr;
  const size_t count = g_root_count.load(std::memory_order_acquire);
  for (size_t i = 0; i < count; ++i) {
    std::string_view rest;
    if (Below(g_roots[i].path, path, &rest) &&
        (!found || g_roots[i].path.size() > found->path.size())) {
      found = &g_roots[i];
      *relative = rest;
    }
  }
  return found;
}

void SplitInto(std::string_view path, std::deque<std::string>& parts, bool at_front) {
  std::vector<std::string> split;
  for (size_t at = 0; at <= path.size();) {
    size_t end = path.find('/', at);
    if (end == std::string_view::npos) end = path.size();
    split.emplace_back(path.substr(at, end - at));
    at = end + 1;
  }
  if (at_front)
    parts.insert(parts.begin(), split.begin(), split.end());
  else
    parts.insert(parts.end(), split.begin(), split.end());
}

void AddRoot(const std::string& path) {
  const size_t count = g_root_count.load(std::memory_order_relaxed);
  if (count == kMostRoots) return;
  g_roots[count].path = path;
  g_roots[count].fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  g_root_count.store(count + 1, std::memory_order_release);
}

}  // namespace

BeneathParent::~BeneathParent() {
  if (folder >= 0) close(folder);
}

void HoldHostRoots(const std::vector<std::string>& roots) {
  ReleaseHostRoots();
  for (const std::string& root : roots) AddRoot(root);
}

void AddHostRoot(const std::string& root) {
  AddRoot(root);
}

void ReleaseHostRoots() {
  const size_t count = g_root_count.exchange(0);
  for (size_t i = 0; i < count; ++i) {
    if (g_roots[i].fd >= 0) close(g_roots[i].fd);
    g_roots[i] = Root{};
  }
}

namespace {

// A walk from a root: the folders walked down, each held (none: at the
// root), and the names still to go.
struct Walk {
  int root;
  const std::string& root_path;
  std::vector<int> folders;
  std::deque<std::string> parts;
  int links = 0;

  int Here() const { return folders.empty() ? root : folders.back(); }
  ~Walk() { CloseAll(folders); }
  // Ends the walk with `fd` and the errno of the call that gave it.
  int End(int fd) {
    const int error = errno;
    CloseAll(folders);
    errno = error;
    return fd;
  }
  int Fail(int error) {
    CloseAll(folders);
    errno = error;
    return -1;
  }
};

// The link `at` (an O_PATH handle on it) read and put in front of the
// names still to go; false with errno where it leads out of the root.
bool FollowLink(Walk& walk, int at) {
  char target[4096];
  const ssize_t size = readlinkat(at, "", target, sizeof target);
  close(at);
  if (++walk.links > kMostLinks || size <= 0 || size_t(size) == sizeof target) {
    errno = ELOOP;
    return false;
  }
  std::string_view to(target, size_t(size));
  if (to[0] == '/') {
    // An absolute link counts where it lands, from the root again.
    std::string_view rest;
    if (!Below(walk.root_path, to, &rest)) {
      errno = ELOOP;
      return false;
    }
    CloseAll(walk.folders);
    to = rest;
  }
  if (to.empty()) to = ".";
  SplitInto(to, walk.parts, true);
  return true;
}

// The walk's last name, looked at already through `at`, opened with
// `flags`.
int OpenLast(Walk& walk, int at, const struct stat& info, const std::string& part, int flags) {
  if ((flags & O_PATH) && !((flags & O_DIRECTORY) && !S_ISDIR(info.st_mode))) return walk.End(at);
  close(at);
  // A link put there meanwhile is refused, not followed.
  return walk.End(openat(walk.Here(), part.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0666));
}

}  // namespace

int WalkBeneath(int root, const std::string& root_path, std::string_view relative, int flags) {
  Walk walk{root, root_path, {}, {}};
  SplitInto(relative, walk.parts, false);
  while (!walk.parts.empty()) {
    std::string part = std::move(walk.parts.front());
    walk.parts.pop_front();
    const bool last = walk.parts.empty();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (walk.folders.empty()) return walk.Fail(ELOOP);
      close(walk.folders.back());
      walk.folders.pop_back();
      continue;
    }
    if (last && (flags & O_NOFOLLOW))
      return walk.End(openat(walk.Here(), part.c_str(), flags | O_CLOEXEC, 0666));
    // Looked at before anything is opened: a link is read, not followed.
    const int at = openat(walk.Here(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (at < 0) {
      if (last && errno == ENOENT && (flags & O_CREAT))
        return walk.End(openat(walk.Here(), part.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0666));
      return walk.Fail(errno);
    }
    struct stat info {};
    if (fstat(at, &info) != 0) {
      const int error = errno;
      close(at);
      return walk.Fail(error);
    }
    if (S_ISLNK(info.st_mode)) {
      if (!FollowLink(walk, at)) return walk.Fail(errno);
      continue;
    }
    if (last) return OpenLast(walk, at, info, part, flags);
    if (!S_ISDIR(info.st_mode)) {
      close(at);
      return walk.Fail(ENOTDIR);
    }
    walk.folders.push_back(at);
  }
  return walk.End(openat(walk.Here(), ".", (flags & ~(O_CREAT | O_EXCL | O_NOFOLLOW)) | O_CLOEXEC));
}

bool BelowHeldRoot(const std::string& path) {
  std::string_view relative;
  return RootOf(path, &relative) != nullptr;
}

int OpenBeneath(const std::string& path, int flags) {
  std::string_view relative;
  const Root* root = RootOf(path, &relative);
  if (!root) return open(path.c_str(), flags | O_CLOEXEC, 0666);
  if (root->fd < 0) {
    errno = ENOENT;
    return -1;
  }
  const std::string rest = relative.empty() ? std::string(".") : std::string(relative);
  open_how how{};
  how.flags = uint64_t(flags | O_CLOEXEC);
  if (flags & O_CREAT) how.mode = 0666;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  for (int attempt = 0; attempt < 8; ++attempt) {
    long fd = syscall(SYS_openat2, root->fd, rest.c_str(), &how, sizeof how);
    if (fd >= 0) return int(fd);
    // EAGAIN: a rename raced the walk.
    if (errno != EAGAIN) break;
  }
  // EXDEV: a ".." or a link that leaves, or an absolute link, which may
  // still land inside; ENOSYS: a kernel without openat2.
  if (errno != EXDEV && errno != ENOSYS && errno != EAGAIN) return -1;
  return WalkBeneath(root->fd, root->path, rest, flags);
}

bool OpenParentBeneath(const std::string& path, BeneathParent* parent) {
  std::string_view relative;
  const Root* root = RootOf(path, &relative);
  if (!root) {
    parent->folder = -1;
    parent->name = path;
    return true;
  }
  const HostPathParts parts = SplitHostPath(path);
  std::string_view folder_relative;
  // The root itself has no folder inside the root that holds it.
  if (relative.empty() || !RootOf(std::string(parts.folder), &folder_relative) ||
      parts.name.empty()) {
    errno = ELOOP;
    return false;
  }
  parent->folder = OpenBeneath(std::string(parts.folder), O_PATH | O_DIRECTORY);
  if (parent->folder < 0) return false;
  parent->name = parts.name;
  return true;
}

int ParentDescriptor(const BeneathParent& parent) {
  return parent.folder < 0 ? AT_FDCWD : parent.folder;
}

int OpenLinkBeneath(int folder, const char* name, int flags) {
  char own[40];
  std::snprintf(own, sizeof own, "/proc/thread-self/fd/%d", folder);
  char at[4096];
  ssize_t size = readlink(own, at, sizeof at);
  if (size <= 0 || size_t(size) == sizeof at) {
    errno = ELOOP;
    return -1;
  }
  std::string path = JoinHostPath(std::string(at, size_t(size)), name);
  // A held folder that stands below no root now is followed no further.
  if (g_root_count.load(std::memory_order_acquire) > 0 && !BelowHeldRoot(path)) {
    errno = ELOOP;
    return -1;
  }
  return OpenBeneath(path, flags);
}

std::optional<std::string> HostPathLeavingRoot(const std::string& path) {
  if (!BelowHeldRoot(path)) return std::nullopt;
  int fd = OpenBeneath(path, O_PATH);
  if (fd >= 0) {
    close(fd);
    return std::nullopt;
  }
  if (errno != ELOOP) return std::nullopt;
  fd = open(path.c_str(), O_PATH | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char own[40];
  std::snprintf(own, sizeof own, "/proc/thread-self/fd/%d", fd);
  char at[4096];
  ssize_t size = readlink(own, at, sizeof at);
  close(fd);
  if (size <= 0 || size_t(size) == sizeof at) return path;
  return std::string(at, size_t(size));
}

}  // namespace host
