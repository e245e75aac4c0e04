#include "platform/world/run_lock.h"

#include "platform/host/host_lock.h"
#include "platform/run_end/run_time_error.h"
#include "platform/world/dos_world.h"
#include "platform/world/start_folder.h"

namespace world {

// A start directory that cannot be locked, or a file system without locks,
// lets the run go on without.
void LockStartDirectory() {
  host::HostFolder held = host::HostFolder::kNone;
  if (host::LockHostCurrentDirectory(&held) == host::HostLock::kHeldByOther)
    run_end::RaiseRunTimeError(run_end::RunTimeErrorNumber::kPermissionDenied);
  const std::string path = HostPathOf(CurrentFolder(CurrentDrive()));
  // The folder the DOS world starts in is the one held, or it stood
  // elsewhere already when the lock was taken: a start folder renamed, or
  // a link put in its place, meanwhile would leave the lock on a folder the
  // run never reads.
  if (held != host::HostFolder::kNone && !host::PathLeadsToHostFolder(path, held))
    run_end::RaiseRunTimeError(run_end::RunTimeErrorNumber::kPathNotFound);
  HoldStartFolder(held, path);
}

}  // namespace world
