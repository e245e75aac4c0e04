#include "platform/run_lock.h"

#include "platform/host/host_lock.h"
#include "platform/run_end.h"

// A start directory that cannot be locked, or a file system without locks,
// lets the run go on without.
void LockStartDirectory() {
  if (LockHostCurrentDirectory() == HostLock::kHeldByOther)
    RaiseRunTimeError(RunTimeErrorNumber::kPermissionDenied);
}
