// What the read-ahead asks of the host: a file's tail brought into the
// system's cache from a thread of its own, opening nothing but a regular
// file.
#pragma once

#include <cstddef>

#include "platform/host/host_files.h"

// Called first in each read-ahead thread: the host's signals go to the
// program's own thread, as they did before there were others.
void EnterReadAheadThread();

// Reads the last `tail` bytes of `name` in `folder` (a path with kNone) and
// forgets them. Only a regular file is opened, never through a link, never
// a device, pipe or socket even for a moment; it is opened to be read alone,
// sharing everything, and its time of last access stays where the host
// lets it. Whatever fails is passed over, as the check's own reading
// decides; true when the tail was read.
bool WarmHostFileTail(HostFolder folder, const char* name, size_t tail);
