#include "platform/files/file_deletion.h"

#include <string>
#include <string_view>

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

void DeleteWrittenFile(const Text& name, const FileIdentity& written) {
  const HostName host = HostNameToDelete(name);
  HostPlace place = PlaceOf(host.path);
  // In the start folder, by the host name it was read by there: a folder
  // put in place of it may hold the name in another letter case.
  if (place.folder != HostFolder::kNone && !written.start_folder_name.empty())
    place.name = written.start_folder_name;
  HostStatus info;
  LookAtJudgedName(place.folder, place.name, written, &info);
  RequireNotHeldHere(info);
  if (info.read_only)
    RaiseRunTimeError(RunTimeErrorNumber::kPathFileAccessError, FailureCause::kFileReadOnly);
  HeldFile held;
  HostError error = RetryingHostCall([&] {
    return OpenHostFileToRead(place.folder, place.name.c_str(), HostReadOpen::kNoWaitNoLink,
                              &held.file);
  });
  if (error != HostError::kNone) RaiseRunTimeError(ErrorNumberOf(HostStep::kOpenToDelete, error));
  if (StatusOfHostFile(held.file, &info) != HostError::kNone || !IsJudgedFile(info, written))
    RaiseRunTimeError(RunTimeErrorNumber::kFileNotFound);
  const HostError deleted = RetryingHostCall(
      [&] { return DeleteHostFile(place.folder, place.name.c_str(), held.file, false); });
  // The run's last deletion, after every file was closed.
  EndHostDeletions();
  NoteUnlinked(host.path, deleted);
}

void DeleteJudgedFile(const Text& name, const FileIdentity& judged) {
  ReadAheadPause pause;
  CheckedFile checked;
  CheckJudgedFile(name, judged, checked);
  NoteUnlinked(checked.host.path, DeleteCheckedFile(checked));
}
