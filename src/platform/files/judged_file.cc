#include "platform/files/judged_file.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "common/cp850.h"
#include "platform/files/file_checks.h"
#include "platform/files/folder_handle.h"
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

bool IsJudgedFile(const host::HostStatus& info, const FileIdentity& judged) {
  return judged.inode != 0 && info.kind == host::HostKind::kFile && info.device == judged.device &&
         info.inode == judged.inode;
}

bool LookAtJudgedName(host::HostFolder folder, const std::string& name, const FileIdentity& judged,
                      host::HostStatus* status) {
  host::HostError looked = host::RetryingHostCall(
      [&] { return host::StatHostName(folder, name.c_str(), false, status); });
  const bool link = looked == host::HostError::kNone && status->kind == host::HostKind::kLink;
  if (looked == host::HostError::kNone && link != judged.through_link)
    run_end::RaiseRunTimeError(run_end::RunTimeErrorNumber::kFileNotFound);
  if (link)
    looked = host::RetryingHostCall(
        [&] { return host::StatHostName(folder, name.c_str(), true, status); });
  if (looked != host::HostError::kNone)
    run_end::RaiseRunTimeError(world::ErrorNumberOf(world::HostStep::kLookToDelete, looked));
  if (!IsJudgedFile(*status, judged))
    run_end::RaiseRunTimeError(run_end::RunTimeErrorNumber::kFileNotFound);
  return link;
}

void RequireNotHeldHere(const host::HostStatus& info) {
  if (IsOpenHere(info.device, info.inode))
    run_end::RaiseRunTimeError(run_end::RunTimeErrorNumber::kFileAlreadyOpen);
}

world::HostName HostNameToDelete(const common::Text& name) {
  run_end::BreakCheck();
  RequireValidName(name);
  world::HostName host = world::ResolveFileName(name);
  if (!host.exists) run_end::RaiseRunTimeError(run_end::RunTimeErrorNumber::kFileNotFound);
  if (host.is_folder) run_end::RaiseRunTimeError(run_end::RunTimeErrorNumber::kPathFileAccessError);
  return host;
}

run_end::FailureCause CauseOf(host::HostError error) {
  if (error == host::HostError::kRefused) return run_end::FailureCause::kFolderNotWritable;
  if (error == host::HostError::kReadOnlyDisk) return run_end::FailureCause::kDiskReadOnly;
  return run_end::FailureCause::kUnknown;
}

void NoteUnlinked(const std::string& path, host::HostError result) {
  if (result != host::HostError::kNone) {
    if (result == host::HostError::kNotFound) world::NoteFileDeleted(path);
    run_end::RaiseRunTimeError(world::ErrorNumberOf(world::HostStep::kUnlink, result),
                               CauseOf(result));
  }
  world::NoteFileDeleted(path);
}

void CheckJudgedFile(const common::Text& name, const FileIdentity& judged, CheckedFile& checked) {
  checked.host = HostNameToDelete(name);
  const host::HostPathParts parts = host::SplitHostPath(checked.host.path);
  bool opened_now = false;
  checked.folder =
      parts.folder.empty() ? host::HostFolder::kNone : FolderHandle(parts.folder, &opened_now);
  if (checked.folder == host::HostFolder::kNone)
    run_end::RaiseRunTimeError(run_end::RunTimeErrorNumber::kPathFileAccessError);
  const host::HostFolder folder = checked.folder;
  checked.leaf = parts.name;
  const std::string& leaf = checked.leaf;
  host::HostStatus& info = checked.info;
  // A look first: a name that is now a link, a pipe or a device is never
  // opened.
  const bool link = LookAtJudgedName(folder, leaf, judged, &info);
  checked.link = link;
  RequireNotHeldHere(info);
  if (info.read_only)
    run_end::RaiseRunTimeError(run_end::RunTimeErrorNumber::kPathFileAccessError,
                               run_end::FailureCause::kFileReadOnly);
  host::HostError error = host::RetryingHostCall([&] {
    return host::OpenHostFileToRead(
        folder, leaf.c_str(),
        link ? host::HostReadOpen::kNoWait : host::HostReadOpen::kNoWaitNoLink, &checked.held.file);
  });
  // kIsLink: a link by now.
  if (error != host::HostError::kNone)
    run_end::RaiseRunTimeError(world::ErrorNumberOf(world::HostStep::kOpenToDelete, error));
  if (host::StatusOfHostFile(checked.held.file, &info) != host::HostError::kNone ||
      !IsJudgedFile(info, judged))
    run_end::RaiseRunTimeError(run_end::RunTimeErrorNumber::kFileNotFound);
  // No other program may have the file open or locked while it goes.
  if (host::HostFileHeldElsewhere(checked.held.file))
    run_end::RaiseRunTimeError(run_end::RunTimeErrorNumber::kPermissionDenied);
  // The name's folder by its path is still the one held, or the name leads
  // elsewhere now (a folder renamed, a link put in its place). The file
  // goes by the folder held, while the log and the record name it by its
  // path: both must be one folder, or what went is not what the report
  // says went.
  if (!host::PathLeadsToHostFolder(std::string(parts.folder), folder))
    run_end::RaiseRunTimeError(run_end::RunTimeErrorNumber::kFileNotFound);
  // Last, the name in the held folder still is what was opened, right
  // before it goes.
  if (LookAtJudgedName(folder, leaf, judged, &info) != link)
    run_end::RaiseRunTimeError(run_end::RunTimeErrorNumber::kFileNotFound);
}

host::HostError DeleteCheckedFile(const CheckedFile& checked) {
  return host::RetryingHostCall([&] {
    return host::DeleteHostFile(checked.folder, checked.leaf.c_str(), checked.held.file,
                                checked.link);
  });
}

}  // namespace files
