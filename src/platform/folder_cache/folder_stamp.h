// Whether the host changed a folder since the program read it, told by the
// folder's modification time.
#pragma once

#include <string>

#include "platform/host/host_folders.h"

namespace folder_cache {

struct FolderStamp {
  host::HostTime changed;
  // Changed so lately that a later change may carry the same time, or not
  // readable when it was looked at: either way it is to be read again.
  bool unsettled = false;
};

// The stamp of a folder whose status is `status`.
FolderStamp StampOf(const host::HostStatus& status);

// `listed`: the folder was there and read. A folder gone since has changed;
// one that was missing and still is has not.
bool HostChangedSince(const std::string& path, const FolderStamp& stamp, bool listed);

// The stamp after the program's own change, which it knows already: only
// later changes by others make the folder be read again. An unsettled stamp
// stays unsettled.
void RenewStamp(const std::string& path, FolderStamp& stamp);

}  // namespace folder_cache
