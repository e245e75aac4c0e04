// The run-time error each failure of the host becomes, by the step it failed
// in: one table for both hosts and every module that raises on one.
#pragma once

#include "platform/host/host_error.h"
#include "platform/run_end/run_time_error.h"

namespace world {

enum class HostStep {
  kOpenToRead,      // a text file opened to be read
  kOpenToWrite,     // a text file made or emptied
  kAccess,          // a look at a file, or its open for a random read
  kLookToDelete,    // the look at a file to be deleted
  kOpenToDelete,    // its open, which holds it while it goes
  kUnlink,          // the deletion itself
  kTransfer,        // a read, write, sync or close of an open file
  kDeviceTransfer,  // the same on a device or a pipe
  kScreen,          // a write to standard output
  kCopy,            // a moved file copied to another file system
};

run_end::RunTimeErrorNumber ErrorNumberOf(HostStep step, host::HostError error);

}  // namespace world
