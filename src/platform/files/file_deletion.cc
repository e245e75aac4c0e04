#include "platform/files/file_deletion.h"

#include <string>

#include "platform/break_flag.h"
#include "platform/dos_world.h"
#include "platform/files/file_checks.h"
#include "platform/files/folder_handle.h"
#include "platform/host/host_files.h"
#include "platform/host/host_paths.h"
#include "platform/host_error_numbers.h"
#include "platform/read_ahead.h"
#include "platform/run_time_error.h"
#include "platform/start_folder.h"

namespace {

bool IsJudgedFile(const HostStatus& info, const FileIdentity& judged) {
  return judged.inode != 0 && info.kind == HostKind::kFile && info.device == judged.device &&
         info.inode == judged.inode;
}

// What `name` in `folder` is, with `status` the file's: the judged file
// itself, or a link to it when it was read through one (true); anything
// else raises 53. Only the link goes then, as Wine deletes it.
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

// A file the program itself still has open.
void RequireNotHeldHere(const HostStatus& info) {
  if (IsOpenHere(info.device, info.inode)) RaiseRunTimeError(RunTimeErrorNumber::kFileAlreadyOpen);
}

// A file given back however the deletion ends; with it goes the hold on it.
struct HeldFile {
  HostFile file = HostFile::kNone;
  ~HeldFile() {
    if (file != HostFile::kNone) CloseHostFile(file);
  }
};

// A file to be deleted: there, and no folder.
HostName HostNameToDelete(const Text& name) {
  BreakCheck();
  RequireValidName(name);
  HostName host = ResolveFileName(name);
  if (!host.exists) RaiseRunTimeError(RunTimeErrorNumber::kFileNotFound);
  if (host.is_folder) RaiseRunTimeError(RunTimeErrorNumber::kPathFileAccessError);
  return host;
}

// What an unlink's `result` means; the folder cache learns of a name gone,
// also of one gone before the unlink came to it (53).
void NoteUnlinked(const std::string& path, HostError result) {
  if (result != HostError::kNone) {
    if (result == HostError::kNotFound) NoteFileDeleted(path);
    RaiseRunTimeError(ErrorNumberOf(HostStep::kUnlink, result));
  }
  NoteFileDeleted(path);
}

}  // namespace

void DeleteFile(const Text& name) {
  const HostName host = HostNameToDelete(name);
  const HostPlace place = PlaceOf(host.path);
  HostStatus info;
  if (StatHostName(place.folder, place.name.c_str(), true, &info) == HostError::kNone)
    RequireNotHeldHere(info);
  // Linux would let root, or anyone who may write the folder, delete it.
  if (IsReadOnly(place.folder, place.name.c_str()))
    RaiseRunTimeError(RunTimeErrorNumber::kPathFileAccessError);
  NoteUnlinked(host.path, DeleteHostName(place.folder, place.name.c_str()));
}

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
  if (info.read_only) RaiseRunTimeError(RunTimeErrorNumber::kPathFileAccessError);
  HeldFile held;
  HostError error = RetryingHostCall([&] {
    return OpenHostFileToRead(place.folder, place.name.c_str(), HostReadOpen::kNoWaitNoLink,
                              &held.file);
  });
  if (error != HostError::kNone) RaiseRunTimeError(ErrorNumberOf(HostStep::kOpenToDelete, error));
  if (StatusOfHostFile(held.file, &info) != HostError::kNone || !IsJudgedFile(info, written))
    RaiseRunTimeError(RunTimeErrorNumber::kFileNotFound);
  NoteUnlinked(host.path, RetryingHostCall([&] {
                 return DeleteHostFile(place.folder, place.name.c_str(), held.file, false);
               }));
}

void DeleteJudgedFile(const Text& name, const FileIdentity& judged) {
  ReadAheadPause pause;
  const HostName host = HostNameToDelete(name);
  // Every step below goes through one handle on the file's folder and ends
  // at it: a name not found there is not looked for elsewhere.
  const HostPathParts parts = SplitHostPath(host.path);
  bool opened_now = false;
  const HostFolder folder =
      parts.folder.empty() ? HostFolder::kNone : FolderHandle(parts.folder, &opened_now);
  if (folder == HostFolder::kNone) RaiseRunTimeError(RunTimeErrorNumber::kPathFileAccessError);
  const std::string leaf(parts.name);
  // A look first: a name that is now a link, a pipe or a device is never
  // opened.
  HostStatus info;
  const bool link = LookAtJudgedName(folder, leaf, judged, &info);
  RequireNotHeldHere(info);
  if (info.read_only) RaiseRunTimeError(RunTimeErrorNumber::kPathFileAccessError);
  HeldFile held;
  HostError error = RetryingHostCall([&] {
    return OpenHostFileToRead(folder, leaf.c_str(),
                              link ? HostReadOpen::kNoWait : HostReadOpen::kNoWaitNoLink,
                              &held.file);
  });
  // kIsLink: a link by now.
  if (error != HostError::kNone) RaiseRunTimeError(ErrorNumberOf(HostStep::kOpenToDelete, error));
  if (StatusOfHostFile(held.file, &info) != HostError::kNone || !IsJudgedFile(info, judged))
    RaiseRunTimeError(RunTimeErrorNumber::kFileNotFound);
  // No other program may have the file open or locked while it is deleted.
  if (HostFileHeldElsewhere(held.file, info))
    RaiseRunTimeError(RunTimeErrorNumber::kPermissionDenied);
  // The name's folder by its path is still the one held, or the name leads
  // elsewhere now (a folder renamed, a link put in its place).
  HostStatus at_path, of_held;
  if (StatHostPath(std::string(parts.folder), true, &at_path) != HostError::kNone ||
      StatusOfHostFolder(folder, &of_held) != HostError::kNone ||
      at_path.device != of_held.device || at_path.inode != of_held.inode)
    RaiseRunTimeError(RunTimeErrorNumber::kFileNotFound);
  // Last, the name in the held folder still is what was opened, right
  // before it goes.
  if (LookAtJudgedName(folder, leaf, judged, &info) != link)
    RaiseRunTimeError(RunTimeErrorNumber::kFileNotFound);
  NoteUnlinked(host.path, RetryingHostCall([&] {
                 return DeleteHostFile(folder, leaf.c_str(), held.file, link);
               }));
}
