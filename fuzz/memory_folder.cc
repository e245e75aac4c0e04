/*
 * Tries a private tmpfs mount first, then /dev/shm, and keeps the outcome in g_folder and
 * g_mounted, from which the exit handler knows what to undo.
 */
#include "memory_folder.h"

#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr long kTmpfsMagic = 0x01021994;

std::string g_folder;
bool g_mounted = false;

bool IsTmpfs(const char* path) {
  struct statfs info {};
  return statfs(path, &info) == 0 && long(info.f_type) == kTmpfsMagic;
}

bool MakeFolder(std::string pattern) {
  if (!mkdtemp(pattern.data())) return false;
  // mkdtemp has written the real name over the X's in place.
  g_folder = pattern;
  return true;
}

// The mount is made private first: without that it would show in the
// namespace it came from as well.
bool MountOwnTmpfs() {
  if (geteuid() != 0) return false;
  if (!MakeFolder((fs::temp_directory_path() / "datwacht-fuzz-XXXXXX").string())) return false;
  if (unshare(CLONE_NEWNS) == 0 &&
      mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
      mount("tmpfs", g_folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "mode=0700,size=512m") == 0)
    return g_mounted = true;
  rmdir(g_folder.c_str());
  // A name left here would make a later PutWorldsInMemory return early.
  g_folder.clear();
  return false;
}

void LetGo() {
  if (g_folder.empty()) return;
  if (g_mounted) {
    // Detaching works even while files in the mount are still open.
    umount2(g_folder.c_str(), MNT_DETACH);
  } else {
    std::error_code ignored;
    fs::remove_all(g_folder, ignored);
  }
  rmdir(g_folder.c_str());
}

}  // namespace

void PutWorldsInMemory() {
  if (!g_folder.empty()) return;
  if (!MountOwnTmpfs() && !(IsTmpfs("/dev/shm") && MakeFolder("/dev/shm/datwacht-fuzz-XXXXXX")))
    return;
  setenv("TMPDIR", g_folder.c_str(), 1);
  // Exit handlers run in reverse order, so one registered after this call deletes its world before
  // the folder goes.
  atexit(LetGo);
}
