// Listed files opened from a handle on their folder, so that the host need
// not walk a large folder's whole path for each of them.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

// A handle on the host folder `folder`, -1 when none can be had. One folder
// holds a handle at a time; after the folder was read again, or a new DOS
// world began, the next call opens a new one. `opened_now`: the handle was
// opened by this call.
int FolderHandle(std::string_view folder, bool* opened_now);
void ReleaseFolderHandle();

// openat, fstatat and unlinkat for the file at host path `path`, from its folder's
// handle; -1 and errno as they leave them. Ctrl+C while a call waits ends
// the run.
int OpenListedFile(const std::string& path, int flags);
int StatListedFile(const std::string& path, struct stat* info, int flags);
int UnlinkListedFile(const std::string& path);
