#include "platform/world/run_lock.h"

#include "platform/host/host_lock.h"
#include "platform/run_end/run_time_error.h"
#include "platform/world/dos_world.h"
#include "platform/world/start_folder.h"

// A start directory that cannot be locked, or a file system without locks,
// lets the run go on without.
void LockStartDirectory() {
  HostFolder held = HostFolder::kNone;
  if (LockHostCurrentDirectory(&held) == HostLock::kHeldByOther)
    RaiseRunTimeError(RunTimeErrorNumber::kPermissionDenied);
  const std::string path = HostPathOf(CurrentFolder(CurrentDrive()));
  // The folder the DOS world starts in is the one held, or it stood
  // elsewhere already when the lock was taken: a start folder renamed, or
  // a link put in its place, meanwhile would leave the lock on a folder the
  // run never reads.
  if (held != HostFolder::kNone && !PathLeadsToHostFolder(path, held))
    RaiseRunTimeError(RunTimeErrorNumber::kPathNotFound);
  HoldStartFolder(held, path);
}
