// The DOS world: drive letters mapped to host folders the way Wine maps
// them, one current drive and one current directory per drive, shared by the
// program's file names and the built-in command interpreter.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "common/text.h"

// Reads the drive map and makes the host's current directory the current
// drive and directory; a start directory on no drive is named on the screen
// with the drives there are, then raises 76. Every other
// drive starts at its root; what was known of folders is forgotten.
void StartDosWorld();

// Where a DOS file name (relative to the current drive and directory, any
// letter case, 8.3 aliases too) lies on the host. The folders on the way must
// exist (else 76); the file itself need not. A name too long for the system
// raises 64.
struct HostName {
  std::string path;
  bool exists = false;
  bool is_folder = false;
  bool is_plain_file = false;  // as the folder was read (see FolderEntry)
};
HostName ResolveFileName(const Text& name);

// What the program changes itself keeps the remembered folders right.
void NoteFileCreated(const std::string& host_path);
void NoteFileDeleted(const std::string& host_path);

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
  // The last part as typed (a dir pattern), and for kNoFolder the typed
  // parts from the missing folder on.
  Text last;
  Text missing;
  // HostPathOf(folder) for kFound, kMissing and kTooLong, made on the way.
  std::string host_folder;
};
DosName LocateDosName(const Text& name);

// Changes whenever the drive map or what is known of folders changes: while
// it stands still, a name found from the same current drive and folders is
// found alike.
uint64_t DosWorldGeneration();

// The host path of a folder, or of an entry in it.
std::string HostPathOf(const DosFolder& folder, const std::string& host_name = {});
// "E:\KAZAA" from the long names in CP850; a root is "E:\".
Text DosPathOf(const DosFolder& folder);
// The folder a located name stands for when it names a folder.
DosFolder FolderOf(const DosName& name);

// The current folder of every drive at one moment.
struct CurrentFolders {
  std::array<DosFolder, 26> folders;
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
