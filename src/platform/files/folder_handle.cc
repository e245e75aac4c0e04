#include "platform/files/folder_handle.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/folder_cache.h"
#include "platform/run_end.h"

namespace {

// The one folder that holds a handle, and the count of folder readings when
// it was opened: after another reading another folder may stand there.
struct Handle {
  std::string folder;
  int fd = -1;
  uint64_t readings = 0;
};
Handle g_handle;

int OpenFolder(const std::string& folder) {
  return open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// Ctrl+C during a system call that was cut short ends the run as an
// interruption, not as a refusal.
int Retrying(const auto& call) {
  for (;;) {
    int result = call();
    if (result >= 0 || errno != EINTR) return result;
    BreakCheck();
  }
}

// `act(folder, name)` on a listed file from its folder's handle: the check of
// a large folder walks its path once, not once per file. A name gone from the
// held folder is looked for by its path, as the folder may have been made
// anew there. A handle that took the last free one gives it back to the file.
int AtListedFile(const std::string& path, const auto& act) {
  auto by_path = [&] { return Retrying([&] { return act(AT_FDCWD, path.c_str()); }); };
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return by_path();
  bool opened_now = false;
  int handle = FolderHandle(
      slash == 0 ? std::string_view("/") : std::string_view(path).substr(0, slash), &opened_now);
  if (handle < 0) return by_path();
  int result = Retrying([&] { return act(handle, path.c_str() + slash + 1); });
  if (result >= 0) return result;
  int error = errno;
  if (opened_now && (error == EMFILE || error == ENFILE)) {
    ReleaseFolderHandle();
    return by_path();
  }
  if (error == ENOENT) return by_path();
  errno = error;
  return -1;
}

}  // namespace

int FolderHandle(std::string_view folder, bool* opened_now) {
  *opened_now = false;
  if (g_handle.fd >= 0 && g_handle.folder == folder) {
    if (g_handle.readings == FolderReadings()) return g_handle.fd;
    // The new handle comes before the old one goes, so that the program
    // never holds fewer handles than before; without a free one the old
    // handle serves on.
    int fresh = OpenFolder(g_handle.folder);
    if (fresh < 0) return g_handle.fd;
    close(g_handle.fd);
    g_handle.fd = fresh;
    g_handle.readings = FolderReadings();
    return fresh;
  }
  ReleaseFolderHandle();
  std::string path(folder);
  int fd = OpenFolder(path);
  if (fd >= 0) {
    g_handle = Handle{std::move(path), fd, FolderReadings()};
    *opened_now = true;
  }
  return fd;
}

void ReleaseFolderHandle() {
  if (g_handle.fd >= 0) close(g_handle.fd);
  g_handle = Handle{};
}

int OpenListedFile(const std::string& path, int flags) {
  return AtListedFile(path, [&](int at, const char* name) { return openat(at, name, flags); });
}

int StatListedFile(const std::string& path, struct stat* info, int flags) {
  return AtListedFile(path,
                      [&](int at, const char* name) { return fstatat(at, name, info, flags); });
}

int UnlinkListedFile(const std::string& path) {
  return AtListedFile(path, [](int at, const char* name) { return unlinkat(at, name, 0); });
}
