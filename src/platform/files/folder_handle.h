// Listed files opened from a handle on their folder, so that the host need
// not walk a large folder's whole path for each of them.
#pragma once

#include <string>
#include <string_view>

#include "platform/host/host_files.h"
#include "platform/host/host_retry.h"

namespace files {

// A handle on the host folder `folder`, kNone when none can be had. One
// folder holds a handle at a time; after the folder was read again, or a new
// DOS world began, the next call opens a new one. `opened_now`: the handle
// was opened by this call.
host::HostFolder FolderHandle(std::string_view folder, bool* opened_now);
void ReleaseFolderHandle();
// Whether FolderHandle would give `folder` the handle it holds now, which
// leads where the folder's last reading found it.
bool FolderHandleCurrent(std::string_view folder);

// Opening and status of the file at host path `path`, from its folder's
// handle, or by the path when the name is not there. Ctrl+C while a call
// waits ends the run.
host::HostError OpenListedFile(const std::string& path, host::HostReadOpen how,
                               host::HostFile* file, host::HostStatus* status = nullptr);
host::HostError StatListedFile(const std::string& path, bool follow_link, host::HostStatus* status);

}  // namespace files
