#include "platform/host/host_drives.h"

namespace host {

// Drive letters are Wine's business on POSIX: its prefix's links.
std::array<std::string, 26> HostSystemDrives() {
  return {};
}

bool DefineHostDrive(int, const std::string&) {
  return false;
}

bool CancelHostNetworkDrive(int) {
  return false;
}

}  // namespace host
