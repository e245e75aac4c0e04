// The drive letters of the DOS world and the host folders they stand for,
// found the way Wine finds them.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace world {

// The drive of a letter in either case (0 for A:), or -1.
int DriveOfLetter(char letter);
// The drive of exactly "X:" in either case, or -1.
int DriveOfDesignator(std::string_view text);

struct DriveMap {
  // The host folder of each letter (0 for A:); empty where there is no drive.
  std::array<std::string, 26> roots;
  // The folder of Wine's drive links; empty for the built-in map.
  std::string dosdevices;
  // The host's own drives (Windows): a new one is the host's too.
  bool system_drives = false;
};

// The host's own drives where it has them (Windows). Otherwise
// $WINEPREFIX/dosdevices when WINEPREFIX is set, else ~/.wine/dosdevices;
// without such a folder the built-in map, where C: is the host root "/".
// A WINEPREFIX without a dosdevices folder, or one holding no drive, raises
// 68 as a WorldRefusal.
DriveMap ReadDriveMap();

// The symbolic links named like "c:" in a dosdevices folder, their targets
// absolute or relative to that folder. Other entries ("c::", "com1") are no
// drives.
DriveMap ReadDosDevices(const std::string& folder);

// The drive whose root holds the host path (the longest such root), or -1;
// `below` receives the names of the folders under that root.
int FindHoldingDrive(const DriveMap& map, const std::string& host_path,
                     std::vector<std::string>& below);

// Gives a free letter the host folder. The host's own drive, or with a
// dosdevices folder its link, is made first, so that the drive outlasts the
// run as a subst does. False when the letter is a drive already or the host
// refuses.
bool AddDrive(DriveMap& map, int drive, const std::string& host_folder);

// Cancels the network connection on the letter, which is then no drive;
// false when there is none.
bool CancelNetworkDrive(DriveMap& map, int drive);

}  // namespace world
