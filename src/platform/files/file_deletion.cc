/*
 * Deletes a host file by its DOS name, but only while that name still leads to the file whose
 * identity the caller kept. DeleteWrittenFile goes through the checks step by step, while
 * DeleteJudgedFile leaves them to CheckJudgedFile and pauses the reading ahead meanwhile. Both
 * keep the file open during the unlink and pass its result to NoteUnlinked last, since that call
 * raises on failure.
 */
#include "platform/files/file_deletion.h"

#include <string>
#include <string_view>
#include <utility>

#include "common/cp850.h"
#include "platform/files/file_checks.h"
#include "platform/files/folder_handle.h"
#include "platform/files/judged_file.h"
#include "platform/host/host_files.h"
#include "platform/host/host_names.h"
#include "platform/host/host_paths.h"
#include "platform/read_ahead/read_ahead.h"
#include "platform/run_end/break_flag.h"
#include "platform/run_end/run_time_error.h"
#include "platform/world/dos_world.h"
#include "platform/world/host_error_numbers.h"
#include "platform/world/start_folder.h"

namespace files {

void DeleteWrittenFile(const common::Text& name, const FileIdentity& written) {
  const world::HostName host = HostNameToDelete(name);
  world::HostPlace place = world::PlaceOf(host.path);
  // In the start folder, by the host name it was read by there: a folder
  // put in place of it may hold the name in another letter case.
  if (place.folder != host::HostFolder::kNone && !written.start_folder_name.empty())
    place.name = written.start_folder_name;
  host::HostStatus info;
  // Fills `info` for the two checks that follow, so it has to come first.
  LookAtJudgedName(place.folder, place.name, written, &info);
  RequireNotHeldHere(info);
  if (info.read_only)
    run_end::RaiseRunTimeError(run_end::RunTimeErrorNumber::kPathFileAccessError,
                               run_end::FailureCause::kFileReadOnly);
  HeldFile held;
  host::HostError error = host::RetryingHostCall([&] {
    return host::OpenHostFileToRead(place.folder, place.name.c_str(),
                                    host::HostReadOpen::kNoWaitNoLink, &held.file);
  });
  if (error != host::HostError::kNone)
    run_end::RaiseRunTimeError(world::ErrorNumberOf(world::HostStep::kOpenToDelete, error));
  // The name may have been given to another file between the look and the open, so the identity is
  // compared again on the open handle.
  if (host::StatusOfHostFile(held.file, &info) != host::HostError::kNone ||
      !IsJudgedFile(info, written))
    run_end::RaiseRunTimeError(run_end::RunTimeErrorNumber::kFileNotFound);
  const host::HostError deleted = host::RetryingHostCall(
      [&] { return host::DeleteHostFile(place.folder, place.name.c_str(), held.file, false); });
  // The run's last deletion, after every file was closed.
  host::EndHostDeletions();
  // Comes after EndHostDeletions because it raises when `deleted` is an error, which would skip
  // that call.
  NoteUnlinked(host.path, deleted);
}

void DeleteJudgedFile(const common::Text& name, const FileIdentity& judged) {
  // Declared before `checked`, so it is destroyed after it: the pause outlasts the hold on the
  // file, also when a check raises.
  read_ahead::ReadAheadPause pause;
  CheckedFile checked;
  CheckJudgedFile(name, judged, checked);
  const host::HostError deleted = DeleteCheckedFile(checked);
  // The exchange leaves kNone in `checked`, so the handle is not closed a second time when
  // `checked` is destroyed.
  if (deleted == host::HostError::kNone)
    host::CloseDeletedHostFile(std::exchange(checked.held.file, host::HostFile::kNone));
  NoteUnlinked(checked.host.path, deleted);
}

}  // namespace files
