// For the Win32 side only: what an open handle is, in the program's terms,
// shared by the folder and the file services.
#pragma once

#include "platform/host/host_folders.h"
#include "platform/host/win32_error.h"

namespace host {

// Every kind of sharing: a look at a file never keeps its client out.
constexpr DWORD kAnyShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A symbolic link or a junction, the reparse points that name another path.
bool IsLinkTag(DWORD tag);

// `follow_link` false: a handle opened on a reparse point itself shows as a
// link. `type`: what GetFileType gave for the handle, when it was asked at
// the open already.
HostError StatusOfHostHandle(HANDLE handle, bool follow_link, HostStatus* status,
                             DWORD type = FILE_TYPE_UNKNOWN);

}  // namespace host
