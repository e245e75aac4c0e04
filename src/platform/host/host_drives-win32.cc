#include "platform/host/host_drives.h"
#include "platform/host/win32_text.h"
// After windows.h, which it needs.
// clang-format off
#include <winnetwk.h>

namespace host {

// clang-format on

namespace {

std::wstring DesignatorOf(int drive) {
  return {wchar_t(L'A' + drive), L':'};
}

}  // namespace

std::array<std::string, 26> HostSystemDrives() {
  std::array<std::string, 26> roots;
  DWORD drives = GetLogicalDrives();
  for (int drive = 0; drive < 26; ++drive)
    if (drives & (DWORD(1) << drive)) roots[drive] = std::string{char('A' + drive), ':', '/'};
  return roots;
}

bool DefineHostDrive(int drive, const std::string& folder) {
  if (drive < 0 || drive >= 26) return false;
  return DefineDosDeviceW(0, DesignatorOf(drive).c_str(), WidePathOf(folder).c_str());
}

// Forced: the connection goes even while a file on it is open.
bool CancelHostNetworkDrive(int drive) {
  if (drive < 0 || drive >= 26) return false;
  return WNetCancelConnection2W(DesignatorOf(drive).c_str(), 0, TRUE) == NO_ERROR;
}

}  // namespace host
