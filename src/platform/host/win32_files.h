// For the Win32 side only: what the file services and the name changes
// share. A HostFile stands for a Win32File, a HostFolder for the folder's
// path: Win32 reaches a file by its full path anyway, and a path costs no
// handle.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/host/host_error.h"
#include "platform/host/host_files.h"

namespace host {

struct Win32File {
  HANDLE handle = INVALID_HANDLE_VALUE;
  // Taken by HostFileHeldElsewhere: shares no writing, so no other program
  // can start writing the file until it is closed.
  HANDLE guard = INVALID_HANDLE_VALUE;
  // Known from the open, so that a status needs no call to ask for it.
  DWORD type = FILE_TYPE_UNKNOWN;
  // Where the next plain read or write goes, and where the system's file
  // pointer stands: a read at an offset moves only the pointer, and the
  // pointer is set only when it stands elsewhere than wanted.
  int64_t next = 0;
  int64_t pointer = 0;
};

Win32File* FileOf(HostFile file);
HostFile HostFileOf(HANDLE handle, DWORD type = FILE_TYPE_UNKNOWN);
// Puts the system's pointer at `offset` unless it stands there already.
bool PointTo(Win32File& file, int64_t offset);
// A symbolic link or a junction at a name opened as a reparse point itself.
bool IsOpenLink(HANDLE handle);
const std::string* FolderPathOf(HostFolder folder);
std::string PathOf(HostFolder folder, const char* name);
// Wine 8 shows a Unix symbolic link as the file it points to, no reparse
// point, and deleting or emptying the name deletes or empties that file.
// Such a name's file, every link followed, lies in another folder, under
// another name or on no drive: nothing is written or deleted through it.
bool LeadsElsewhere(const std::string& path);
// A file that has a second name, a hard link.
bool HasOtherNames(const std::string& path);
// Removes the link at `path` itself, a link to a folder as a folder.
HostError RemoveLink(const std::string& path);

}  // namespace host
