// A lock on the host's current directory that lasts as long as the process.
#pragma once

enum class HostLock {
  kTaken,        // held now, also when it was held already
  kHeldByOther,  // another process holds it
  kNotPossible,  // the directory cannot be opened, or its file system has no locks
};

// Takes the lock on the current directory; a lock taken before on another
// directory is let go once the new one is held.
HostLock LockHostCurrentDirectory();
