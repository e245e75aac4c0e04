// One run at a time per start directory: a second run there would overwrite
// the first one's work file and log and delete what the first one reads.
#pragma once

namespace world {

// Takes the lock on the host's current directory (the start directory) for
// the rest of the process; held by another run: 70. Where the file system
// has no locks, the run goes on without. Taking it again for the same
// directory keeps the lock already held.
void LockStartDirectory();

}  // namespace world
