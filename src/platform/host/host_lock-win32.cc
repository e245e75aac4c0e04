#include <cstdint>
#include <cwchar>

#include "platform/host/host_environment.h"
#include "platform/host/host_lock.h"
#include "platform/host/win32_error.h"

namespace host {

// Windows locks ranges of files, not folders, and a handle that shares too
// little would keep other programs out of the folder. The lock is a named
// mutex instead, named by the folder's volume and file number, so every
// name of the folder (a link, a substituted drive, a share) finds the same
// one; the system lets go of it when the process ends, however it ends.

namespace {

HANDLE g_lock = nullptr;
DWORD g_volume = 0;
uint64_t g_folder = 0;
HostFolder g_held = HostFolder::kNone;

}  // namespace

HostLock LockHostCurrentDirectory(HostFolder* held) {
  *held = HostFolder::kNone;
  HANDLE here = CreateFileW(L".", FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (here == INVALID_HANDLE_VALUE) return HostLock::kNotPossible;
  BY_HANDLE_FILE_INFORMATION info{};
  bool known = GetFileInformationByHandle(here, &info);
  CloseHandle(here);
  if (!known) return HostLock::kNotPossible;
  uint64_t folder = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  if (g_lock && info.dwVolumeSerialNumber == g_volume && folder == g_folder) {
    *held = g_held;
    return HostLock::kTaken;
  }

  // Global: a run in another session on the same folder (a share, a
  // second login) counts too.
  wchar_t name[64];
  swprintf(name, sizeof name / sizeof name[0], L"Global\\DATWACHT-%08lX-%016llX",
           static_cast<unsigned long>(info.dwVolumeSerialNumber),
           static_cast<unsigned long long>(folder));
  HANDLE lock = CreateMutexW(nullptr, FALSE, name);
  if (!lock) {
    // Another user's run holds it and keeps it from this one.
    return GetLastError() == ERROR_ACCESS_DENIED ? HostLock::kHeldByOther : HostLock::kNotPossible;
  }
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(lock);
    return HostLock::kHeldByOther;
  }
  if (g_lock) CloseHandle(g_lock);
  CloseHostFolder(g_held);
  g_lock = lock;
  g_volume = info.dwVolumeSerialNumber;
  g_folder = folder;
  g_held = OpenHostFolder(HostCurrentDirectory());
  *held = g_held;
  return HostLock::kTaken;
}

}  // namespace host
