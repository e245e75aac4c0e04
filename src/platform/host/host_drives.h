// The drive letters a host gives its programs itself. Windows has its own;
// a POSIX host has none, and the program reads a Wine prefix's links
// instead (drive_map.h).
#pragma once

#include <array>
#include <string>

namespace host {

// Each drive's root as a host path ("C:/"); empty where the letter is no
// drive, and everywhere on a host without drives of its own.
std::array<std::string, 26> HostSystemDrives();

// Makes `drive` (0 for A:) stand for the host folder for every program of
// the session, as subst does, until logoff. False where the host has no
// drives of its own or refuses.
bool DefineHostDrive(int drive, const std::string& folder);

// Cancels the network connection on `drive`; false when there is none.
bool CancelHostNetworkDrive(int drive);

}  // namespace host
