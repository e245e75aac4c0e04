// What the read-ahead asks of the host: a file's tail brought into the
// system's cache from a thread of its own, opening nothing but a regular
// file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/host/host_files.h"

namespace host {

// Whether the check takes the files as the read-ahead threads opened and
// read them, ahead of its turn, rather than opening each itself: where the
// host's own opens cost the check most (Linux, whose safe open takes three
// calls).
bool HostHandsOverReadAhead();

// Called first in each read-ahead thread, which works in `folder` alone:
// the host's signals go to the program's own thread, as they did before
// there were others; on Linux the thread gets a table of handles of its
// own, holding `folder` and nothing else the program has open.
void EnterReadAheadThread(HostFolder folder);

// How many processors the program may run on (its affinity), at least one.
size_t HostProcessorsToUse();

enum class TailWarmth : uint8_t {
  kNotRead,  // no regular file, gone, or refused: passed over
  kCached,   // the tail was in the system's cache already
  kRead,     // the tail was read from the disk, or the host does not tell
};
// Brings the last `tail` bytes (at most 512) of `name` in `folder` (a path
// with kNone) into the system's cache, without waiting for the disk where
// the host can ask it so. Only a regular file is opened, never through
// a link, never a device, pipe or socket even for a moment; it is opened for
// reading alone, sharing everything, and its time of last access stays
// where the host lets it.
TailWarmth WarmHostFileTail(HostFolder folder, const char* name, size_t tail);

}  // namespace host
