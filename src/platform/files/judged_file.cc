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

bool IsJudgedFile(const HostStatus& info, const FileIdentity& judged) {
  return judged.inode != 0 && info.kind == HostKind::kFile && info.device == judged.device &&
         info.inode == judged.inode;
}

bool LookAtJudgedName(HostFolder folder, const std::string& name, const FileIdentity& judged,
                      HostStatus* status) {
  HostError looked =
      RetryingHostCall([&] { return StatHostName(folder, name.c_str(), false, status); });
  const bool link = looked == HostError::kNone && status->kind == HostKind::kLink;
  if (looked == HostError::kNone && link != judged.through_link)
    RaiseRunTimeError(RunTimeErrorNumber::kFileNotFound);
  if (link)
    looked = RetryingHostCall([&] { return StatHostName(folder, name.c_str(), true, status); });
  if (looked != HostError::kNone) RaiseRunTimeError(ErrorNumberOf(HostStep::kLookToDelete, looked));
  if (!IsJudgedFile(*status, judged)) RaiseRunTimeError(RunTimeErrorNumber::kFileNotFound);
  return link;
}

void RequireNotHeldHere(const HostStatus& info) {
  if (IsOpenHere(info.device, info.inode)) RaiseRunTimeError(RunTimeErrorNumber::kFileAlreadyOpen);
}

HostName HostNameToDelete(const Text& name) {
  BreakCheck();
  RequireValidName(name);
  HostName host = ResolveFileName(name);
  if (!host.exists) RaiseRunTimeError(RunTimeErrorNumber::kFileNotFound);
  if (host.is_folder) RaiseRunTimeError(RunTimeErrorNumber::kPathFileAccessError);
  return host;
}

FailureCause CauseOf(HostError error) {
  if (error == HostError::kRefused) return FailureCause::kFolderNotWritable;
  if (error == HostError::kReadOnlyDisk) return FailureCause::kDiskReadOnly;
  return FailureCause::kUnknown;
}

void NoteUnlinked(const std::string& path, HostError result) {
  if (result != HostError::kNone) {
    if (result == HostError::kNotFound) NoteFileDeleted(path);
    RaiseRunTimeError(ErrorNumberOf(HostStep::kUnlink, result), CauseOf(result));
  }
  NoteFileDeleted(path);
}

void CheckJudgedFile(const Text& name, const FileIdentity& judged, CheckedFile& checked) {
  checked.host = HostNameToDelete(name);
  const HostPathParts parts = SplitHostPath(checked.host.path);
  bool opened_now = false;
  checked.folder =
      parts.folder.empty() ? HostFolder::kNone : FolderHandle(parts.folder, &opened_now);
  if (checked.folder == HostFolder::kNone)
    RaiseRunTimeError(RunTimeErrorNumber::kPathFileAccessError);
  const HostFolder folder = checked.folder;
  checked.leaf = parts.name;
  const std::string& leaf = checked.leaf;
  HostStatus& info = checked.info;
  // A look first: a name that is now a link, a pipe or a device is never
  // opened.
  const bool link = LookAtJudgedName(folder, leaf, judged, &info);
  checked.link = link;
  RequireNotHeldHere(info);
  if (info.read_only)
    RaiseRunTimeError(RunTimeErrorNumber::kPathFileAccessError, FailureCause::kFileReadOnly);
  HostError error = RetryingHostCall([&] {
    return OpenHostFileToRead(folder, leaf.c_str(),
                              link ? HostReadOpen::kNoWait : HostReadOpen::kNoWaitNoLink,
                              &checked.held.file);
  });
  // kIsLink: a link by now.
  if (error != HostError::kNone) RaiseRunTimeError(ErrorNumberOf(HostStep::kOpenToDelete, error));
  if (StatusOfHostFile(checked.held.file, &info) != HostError::kNone || !IsJudgedFile(info, judged))
    RaiseRunTimeError(RunTimeErrorNumber::kFileNotFound);
  // No other program may have the file open or locked while it goes.
  if (HostFileHeldElsewhere(checked.held.file))
    RaiseRunTimeError(RunTimeErrorNumber::kPermissionDenied);
  // The name's folder by its path is still the one held, or the name leads
  // elsewhere now (a folder renamed, a link put in its place). The file
  // goes by the folder held, while the log and the record name it by its
  // path: both must be one folder, or what went is not what the report
  // says went.
  if (!PathLeadsToHostFolder(std::string(parts.folder), folder))
    RaiseRunTimeError(RunTimeErrorNumber::kFileNotFound);
  // Last, the name in the held folder still is what was opened, right
  // before it goes.
  if (LookAtJudgedName(folder, leaf, judged, &info) != link)
    RaiseRunTimeError(RunTimeErrorNumber::kFileNotFound);
}

HostError DeleteCheckedFile(const CheckedFile& checked) {
  return RetryingHostCall([&] {
    return DeleteHostFile(checked.folder, checked.leaf.c_str(), checked.held.file, checked.link);
  });
}
