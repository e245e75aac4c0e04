// A lock on the host's current directory that lasts as long as the process.
#pragma once

#include "platform/host/host_files.h"

namespace host {

enum class HostLock {
  kTaken,        // held now, also when it was held already
  kHeldByOther,  // another process holds it
  kNotPossible,  // the directory cannot be opened, or its file system has no locks
};

// Takes the lock on the current directory; a lock taken before on another
// directory is let go once the new one is held. `held` gets the directory
// itself, held as long as the lock, so that names in it are reached without
// its path (also where no lock could be taken on it); kNone when it cannot
// be held.
HostLock LockHostCurrentDirectory(HostFolder* held);

}  // namespace host
