// The DOS world: drive letters mapped to host folders the way Wine maps
// them, one current drive and one current directory per drive, shared by the
// program's file names and the built-in command interpreter. Its drives and
// current folders are drives.cc, its names dos_names.cc, its paths
// dos_paths.cc; what it remembers, and what a change must tell it, is
// run_memory.h.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "platform/world/run_memory.h"

namespace world {

struct DriveMap;

// Reads the drive map and COMSPEC, and makes the host's current directory
// the current drive and directory; every other drive starts at its root, and
// what was known of folders is forgotten (see run_memory.h). When the host's
// current directory lies on no drive, 76 is raised as a WorldRefusal that
// names it and the drives there are.
void StartDosWorld();
// The same on the drives of `map` instead of the host's: a world of a
// test's own folders where the host's drives are the system's (Windows).
void StartDosWorldOn(const DriveMap& map);

// Whether COMSPEC, as it was when the world started, leaves the commands to
// the built-in interpreter: unset, empty or naming COMMAND.COM.
bool ComspecIsBuiltIn();

// Where a DOS file name (relative to the current drive and directory, any
// letter case, 8.3 aliases too) lies on the host. The folders on the way must
// exist (else 76); the file itself need not. A name too long for the system
// raises 64.
struct HostName {
  std::string path;
  bool exists = false;
  bool is_folder = false;
  // A regular file, not a link, when its folder was read; false when the
  // folder did not tell.
  bool is_plain_file = false;
};
HostName ResolveFileName(const common::Text& name);
// The same into `host`, whose path keeps its room from name to name.
void ResolveFileName(const common::Text& name, HostName& host);

// A folder of the DOS world: its drive (0 for A:) and the host names of the
// folders from the drive's root down to it.
struct DosFolder {
  int drive = 0;
  std::vector<std::string> names;
};

// What a DOS name names, without raising.
enum class NameState {
  kFound,     // an entry of `folder`, or `folder` itself
  kMissing,   // no such entry in `folder`; `host_name` is the name to create
  kNoFolder,  // a folder on the way does not exist
  kNoDrive,   // the drive letter is no drive
  kTooLong,   // longer than the system takes
};
struct DosName {
  NameState state = NameState::kNoDrive;
  DosFolder folder;
  // Empty when the name ends at `folder` itself ("E:\KAZAA\", "E:", "..").
  std::string host_name;
  bool is_folder = false;
  bool is_plain_file = false;
  // The name's last part as typed, such as the pattern of a "dir"; empty
  // when the name ends in a backslash.
  common::Text last;
  // For kNoFolder: the typed parts from the first missing folder on, which
  // the "dir" header names.
  common::Text missing;
  // The host path of `folder`, for kFound, kMissing and kTooLong (built
  // during the lookup, so it costs nothing extra).
  std::string host_folder;
};
DosName LocateDosName(const common::Text& name);

// Where the folder a DOS name names leads on the host, when a link on its
// way leads out of its drive's folder, which the world does not follow;
// nothing when it stays on its drive or names nothing there at all.
std::optional<std::string> NameLeavesDrive(const common::Text& name);
// A host folder a user names in the host's own way ("/home/anna/kazaa"):
// whether it exists, and where it stands with every link resolved.
bool IsExistingHostFolder(const std::string& path);
std::string ResolvedHostFolder(const std::string& path);
// The folders below `drive`'s root down to the host path `host`; false when
// that root does not hold it.
bool DriveHolds(int drive, const std::string& host, std::vector<std::string>& below);

// The folder of Wine's drive links, where a link gives a host folder a
// letter of its own; empty with the host's own drives or the built-in map.
const std::string& DriveLinkFolder();

// Whether `name` names an entry that is a link (on Windows a junction or any
// reparse point too), which may lead off every drive.
bool NamesLink(const common::Text& name);

// The drive a DOS name starts from: the one its "X:" names, else the current
// drive.
int DriveOfName(std::string_view name);

// The host path of a folder, or of an entry in it.
std::string HostPathOf(const DosFolder& folder, const std::string& host_name = {});
// "E:\KAZAA" from the long names in CP850; a root is "E:\".
common::Text DosPathOf(const DosFolder& folder);
// The folder a located name stands for when it names a folder.
DosFolder FolderOf(const DosName& name);

// The folder a DOS name names, if it names an existing one.
std::optional<DosFolder> ExistingFolder(const common::Text& name);
// Whether two folders are one on the host, also through other drive letters
// or links.
bool SameHostFolder(const DosFolder& a, const DosFolder& b);

// The current folder of every drive at one moment. Each folder's stamp
// stands for what it held then: while a drive's stamp is the same, its
// current folder is too, and putting it back costs nothing.
struct CurrentFolders {
  std::array<DosFolder, 26> folders;
  std::array<uint64_t, 26> stamps{};
};
CurrentFolders TakeCurrentFolders();
// Makes each drive's current folder the one taken again; the current drive
// stays as it is.
void PutBackCurrentFolders(const CurrentFolders& taken);

int CurrentDrive();
void SetCurrentDrive(int drive);
bool IsDrive(int drive);
const DosFolder& CurrentFolder(int drive);
void SetCurrentFolder(const DosFolder& folder);
// The host folder of a drive's root.
const std::string& DriveRoot(int drive);

// Makes a free letter stand for a folder (see AddDrive); false when the
// letter is a drive already or the drive cannot be made.
bool SubstituteDrive(int drive, const DosFolder& target);
// Ends the network connection on a letter, which is then free; false when
// the letter has none (the only case on a host without drives of its own).
bool CancelNetworkConnection(int drive);

}  // namespace world
