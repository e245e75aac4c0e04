#include "platform/files/file_deletion.h"

#include <string>
#include <string_view>

#include "common/cp850.h"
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

// The piece a copy moves at a time.
constexpr size_t kCopyChunk = 64 * 1024;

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

namespace {

// A file that was read, checked right before it is deleted or moved: its
// name still leads to `judged` itself in the folder held (else 53), nobody
// else has it open or locked (70), and it is held until the step is done.
// Every step goes through one handle on the file's folder and ends at it: a
// name not found there is not looked for elsewhere.
struct CheckedFile {
  HostName host;
  HostFolder folder = HostFolder::kNone;
  std::string leaf;
  bool link = false;  // the name is a link to the file, and only the link goes
  HeldFile held;
  HostStatus info;
};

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
  if (info.read_only) RaiseRunTimeError(RunTimeErrorNumber::kPathFileAccessError);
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
  if (HostFileHeldElsewhere(checked.held.file, info))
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
}

// The judged name goes from its held folder.
HostError DeleteCheckedFile(const CheckedFile& checked) {
  return RetryingHostCall([&] {
    return DeleteHostFile(checked.folder, checked.leaf.c_str(), checked.held.file, checked.link);
  });
}

// The names a moved file may get, in turn: its own (n = 0), where that is a
// DOS name, then its short name numbered in the 8.3 style: KAPUTT~1.DAT, ...,
// KAPUT~10.DAT. Empty: no such name.
Text QuarantineName(const std::string& host_name, const Text& short_name, int n) {
  if (n == 0) {
    Text own = cp850::FromUtf8(host_name);
    return cp850::ToUtf8(own) == host_name && IsValidName(own) ? own : Text();
  }
  size_t dot = short_name.rfind('.');
  Text stem = dot == Text::npos ? short_name : short_name.substr(0, dot);
  Text extension = dot == Text::npos ? Text() : short_name.substr(dot);
  // Appended, not "~" + a temporary string: that draws a false -Wrestrict
  // from GCC 12 at -O2.
  Text number = "~";
  number += std::to_string(n);
  return Left(stem, 8 > number.size() ? 8 - number.size() : 0) + number + extension;
}

// Enough numbered names for any quarantine a user keeps.
constexpr int kQuarantineNames = 9999;

// A copy that is not finished is taken away again.
struct PartialCopy {
  std::string path;
  ~PartialCopy() {
    if (!path.empty()) DeleteHostName(HostFolder::kNone, path.c_str());
  }
};

RunTimeErrorNumber CopyError(HostError error) {
  return ErrorNumberOf(HostStep::kCopy, error);
}

// Copies the held file to `to`, made new, has the disk hold it and reads it
// back. False: `to` was taken meanwhile. Any failure takes the copy away.
bool CopyHeldFile(const CheckedFile& checked, const std::string& to) {
  PartialCopy partial;
  HeldFile target;
  HostError error = CreateHostFile(to, &target.file);
  if (error == HostError::kExists) return false;
  if (error != HostError::kNone) RaiseRunTimeError(CopyError(error));
  partial.path = to;
  std::string chunk(kCopyChunk, '\0');
  for (int64_t offset = 0;;) {
    BreakCheck();
    size_t got = 0;
    error = ReadHostFileAt(checked.held.file, offset, chunk.data(), chunk.size(), &got);
    if (error == HostError::kInterrupted) continue;
    if (error != HostError::kNone) RaiseRunTimeError(ErrorNumberOf(HostStep::kAccess, error));
    if (got == 0) break;
    for (std::string_view rest(chunk.data(), got); !rest.empty();) {
      size_t written = 0;
      error = WriteHostFile(target.file, rest, &written);
      if (error == HostError::kInterrupted) continue;
      if (error != HostError::kNone || written == 0)
        RaiseRunTimeError(CopyError(error == HostError::kNone ? HostError::kDiskFull : error));
      rest.remove_prefix(written);
    }
    offset += int64_t(got);
  }
  error = RetryingHostCall([&] { return SyncHostFile(target.file); });
  if (error != HostError::kNone) RaiseRunTimeError(CopyError(error));
  error = CloseHostFile(target.file);
  target.file = HostFile::kNone;
  if (error != HostError::kNone) RaiseRunTimeError(CopyError(error));
  // Read back: only bytes that came back the same let the original go.
  error =
      OpenHostFileToRead(HostFolder::kNone, to.c_str(), HostReadOpen::kNoWaitNoLink, &target.file);
  if (error != HostError::kNone) RaiseRunTimeError(ErrorNumberOf(HostStep::kAccess, error));
  std::string back(kCopyChunk, '\0');
  for (int64_t offset = 0;;) {
    size_t got = 0, again = 0;
    error = ReadHostFileAt(checked.held.file, offset, chunk.data(), chunk.size(), &got);
    if (error == HostError::kNone)
      error = ReadHostFileAt(target.file, offset, back.data(), got == 0 ? 1 : got, &again);
    if (error == HostError::kInterrupted) continue;
    if (error != HostError::kNone) RaiseRunTimeError(ErrorNumberOf(HostStep::kAccess, error));
    if (again != got || chunk.compare(0, got, back, 0, got) != 0)
      RaiseRunTimeError(RunTimeErrorNumber::kDeviceIoError);
    if (got == 0) break;
    offset += int64_t(got);
  }
  partial.path.clear();
  return true;
}

}  // namespace

void DeleteJudgedFile(const Text& name, const FileIdentity& judged) {
  ReadAheadPause pause;
  CheckedFile checked;
  CheckJudgedFile(name, judged, checked);
  NoteUnlinked(checked.host.path, DeleteCheckedFile(checked));
}

Text MoveJudgedFile(const Text& name, const FileIdentity& judged, const Text& folder) {
  ReadAheadPause pause;
  CheckedFile checked;
  CheckJudgedFile(name, judged, checked);
  const std::string& from = checked.host.path;
  bool copy = false;
  for (int n = 0; n <= kQuarantineNames; ++n) {
    const Text candidate = QuarantineName(checked.leaf, name, n);
    if (candidate.empty()) continue;
    const Text dos_name = folder + candidate;
    HostName target;
    {
      // What goes wrong at the new name is named by it.
      ConcernedName concern(dos_name);
      target = ResolveFileName(dos_name);
      if (target.exists) continue;
      if (!copy) {
        // From the held folder, as the checks ended there.
        HostError error = RetryingHostCall(
            [&] { return RenameHostName(checked.folder, checked.leaf.c_str(), target.path); });
        if (error == HostError::kExists) continue;
        copy = error == HostError::kCrossDevice;
        if (!copy && error != HostError::kNone)
          RaiseRunTimeError(ErrorNumberOf(HostStep::kAccess, error));
      }
      if (copy && !CopyHeldFile(checked, target.path)) continue;
    }
    NoteFileCreated(target.path);
    if (copy) {
      HostError error = DeleteCheckedFile(checked);
      if (error != HostError::kNone) {
        // Both would stay: the copy goes, the original is kept.
        DeleteHostName(HostFolder::kNone, target.path.c_str());
        NoteFileDeleted(target.path);
        NoteUnlinked(from, error);
      }
    }
    NoteFileDeleted(from);
    return dos_name;
  }
  RaiseRunTimeError(RunTimeErrorNumber::kFileAlreadyExists);
}

Text QuarantineNameFor(const Text& name, const Text& folder) {
  const std::string leaf(SplitHostPath(ResolveFileName(name).path).name);
  for (int n = 0; n <= kQuarantineNames; ++n) {
    const Text candidate = QuarantineName(leaf, name, n);
    if (candidate.empty()) continue;
    const Text dos_name = folder + candidate;
    ConcernedName concern(dos_name);
    if (!ResolveFileName(dos_name).exists) return dos_name;
  }
  RaiseRunTimeError(RunTimeErrorNumber::kFileAlreadyExists);
}
