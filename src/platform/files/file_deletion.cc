#include "platform/files/file_deletion.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "common/cp850.h"
#include "platform/files/file_checks.h"
#include "platform/files/folder_handle.h"
#include "platform/host/host_files.h"
#include "platform/host/host_paths.h"
#include "platform/read_ahead/read_ahead.h"
#include "platform/run_end/break_flag.h"
#include "platform/run_end/run_time_error.h"
#include "platform/world/dos_world.h"
#include "platform/world/host_error_numbers.h"
#include "platform/world/start_folder.h"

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

// What the host's refusal of a name's removal or move says of the cause.
FailureCause CauseOf(HostError error) {
  if (error == HostError::kRefused) return FailureCause::kFolderNotWritable;
  if (error == HostError::kReadOnlyDisk) return FailureCause::kDiskReadOnly;
  return FailureCause::kUnknown;
}

// What an unlink's `result` means; the folder cache learns of a name gone,
// also of one gone before the unlink came to it (53).
void NoteUnlinked(const std::string& path, HostError result) {
  if (result != HostError::kNone) {
    if (result == HostError::kNotFound) NoteFileDeleted(path);
    RaiseRunTimeError(ErrorNumberOf(HostStep::kUnlink, result), CauseOf(result));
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

RunTimeErrorNumber CopyError(HostError error) {
  return ErrorNumberOf(HostStep::kCopy, error);
}

// The /move: folder, held from the start of the run: every move ends in
// it, wherever its path may lead by then.
struct Quarantine {
  Text dos_folder;
  std::string host_folder;
  HostFolder held = HostFolder::kNone;
  uint64_t world = 0;
};
Quarantine g_quarantine;

// A copy never named goes with it.
struct NewFile {
  HostNewFile made;
  ~NewFile() { DiscardHostFile(g_quarantine.held, made); }
};

void WriteAllAt(HostFile file, int64_t offset, std::string_view bytes) {
  while (!bytes.empty()) {
    size_t written = 0;
    HostError error = WriteHostFileAt(file, offset, bytes, &written);
    if (error == HostError::kInterrupted) continue;
    if (error != HostError::kNone || written == 0)
      RaiseRunTimeError(CopyError(error == HostError::kNone ? HostError::kDiskFull : error));
    bytes.remove_prefix(written);
    offset += int64_t(written);
  }
}

// Reads `count` bytes at `offset`, or what there is.
size_t ReadAt(HostFile file, int64_t offset, char* bytes, size_t count) {
  for (;;) {
    size_t got = 0;
    HostError error = ReadHostFileAt(file, offset, bytes, count, &got);
    if (error == HostError::kInterrupted) continue;
    if (error != HostError::kNone) RaiseRunTimeError(ErrorNumberOf(HostStep::kAccess, error));
    return got;
  }
}

// Each part of `from` that holds data, in turn; the holes between stay
// holes, so that a sparse file of 4 GiB costs its data alone.
template <typename Act>
void ForEachDataPart(HostFile from, int64_t size, const Act& act) {
  for (int64_t offset = 0; offset < size;) {
    int64_t start = 0, end = 0;
    HostError error =
        RetryingHostCall([&] { return NextHostFileData(from, offset, &start, &end); });
    if (error != HostError::kNone) RaiseRunTimeError(ErrorNumberOf(HostStep::kAccess, error));
    if (start >= size || end <= start) break;
    act(start, std::min(end, size));
    offset = end;
  }
}

// Copies the held file into a new file of the quarantine that has no name
// yet, has the disk hold it and reads it back: only bytes that came back
// the same let the original go.
void CopyHeldFile(const CheckedFile& checked, NewFile& copy) {
  HostError error = CreateNamelessHostFile(g_quarantine.held, &copy.made);
  if (error != HostError::kNone) RaiseRunTimeError(CopyError(error));
  const HostFile from = checked.held.file;
  const HostFile to = copy.made.file;
  const int64_t size = checked.info.size;
  std::string chunk(kCopyChunk, '\0'), back(kCopyChunk, '\0');
  ForEachDataPart(from, size, [&](int64_t start, int64_t end) {
    for (int64_t at = start; at < end;) {
      BreakCheck();
      const size_t want = size_t(std::min<int64_t>(end - at, int64_t(kCopyChunk)));
      const size_t got = ReadAt(from, at, chunk.data(), want);
      if (got == 0) break;
      WriteAllAt(to, at, std::string_view(chunk.data(), got));
      at += int64_t(got);
    }
  });
  error = SetHostFileSize(to, size);
  if (error == HostError::kNone) error = RetryingHostCall([&] { return SyncHostFile(to); });
  if (error != HostError::kNone) RaiseRunTimeError(CopyError(error));
  HostStatus made;
  if (StatusOfHostFile(to, &made) != HostError::kNone || made.size != size)
    RaiseRunTimeError(RunTimeErrorNumber::kDeviceIoError);
  ForEachDataPart(from, size, [&](int64_t start, int64_t end) {
    for (int64_t at = start; at < end;) {
      const size_t want = size_t(std::min<int64_t>(end - at, int64_t(kCopyChunk)));
      const size_t got = ReadAt(from, at, chunk.data(), want);
      if (got == 0) break;
      if (ReadAt(to, at, back.data(), got) != got || chunk.compare(0, got, back, 0, got) != 0)
        RaiseRunTimeError(RunTimeErrorNumber::kDeviceIoError);
      at += int64_t(got);
    }
  });
}

}  // namespace

void DeleteJudgedFile(const Text& name, const FileIdentity& judged) {
  ReadAheadPause pause;
  CheckedFile checked;
  CheckJudgedFile(name, judged, checked);
  NoteUnlinked(checked.host.path, DeleteCheckedFile(checked));
}

namespace {

// What a rename moved is looked at where it arrived: a file put at the
// judged name in the last moment goes back under its name, and the run
// ends with 53, as it would at a deletion.
void RequireMovedFileJudged(const CheckedFile& checked, const std::string& target) {
  HostStatus arrived;
  const bool looked =
      StatHostName(g_quarantine.held, target.c_str(), false, &arrived) == HostError::kNone;
  const bool judged = looked && (checked.link ? arrived.kind == HostKind::kLink
                                              : arrived.kind == HostKind::kFile &&
                                                    arrived.device == checked.info.device &&
                                                    arrived.inode == checked.info.inode);
  if (judged) return;
  if (looked) MoveHostName(g_quarantine.held, target.c_str(), checked.folder, checked.leaf.c_str());
  RaiseRunTimeError(RunTimeErrorNumber::kFileNotFound);
}

}  // namespace

void HoldMoveFolder(const Text& folder) {
  ReleaseMoveFolder();
  std::optional<DosFolder> found = ExistingFolder(folder);
  if (!found) RaiseRunTimeError(RunTimeErrorNumber::kPathNotFound);
  const std::string host = HostPathOf(*found);
  const HostFolder held = OpenHostFolder(host);
  if (held == HostFolder::kNone) RaiseRunTimeError(RunTimeErrorNumber::kPathNotFound);
  g_quarantine = Quarantine{folder, host, held, DosWorldNumber()};
}

void ReleaseMoveFolder() {
  CloseHostFolder(g_quarantine.held);
  g_quarantine = Quarantine{};
}

Text MoveJudgedFile(const Text& name, const FileIdentity& judged, const Text& folder) {
  ReadAheadPause pause;
  if (g_quarantine.held == HostFolder::kNone || g_quarantine.dos_folder != folder ||
      g_quarantine.world != DosWorldNumber())
    HoldMoveFolder(folder);
  CheckedFile checked;
  CheckJudgedFile(name, judged, checked);
  const std::string& from = checked.host.path;
  bool copy = false;
  NewFile copied;
  for (int n = 0; n <= kQuarantineNames; ++n) {
    const Text candidate = QuarantineName(checked.leaf, name, n);
    if (candidate.empty()) continue;
    const Text dos_name = folder + candidate;
    std::string target;
    {
      // What goes wrong at the new name is named by it.
      ConcernedName concern(dos_name);
      HostName known = ResolveFileName(dos_name);
      if (known.exists) continue;
      target = std::string(SplitHostPath(known.path).name);
      if (!copy) {
        // From the held folder into the held quarantine, as the checks
        // ended there.
        HostError error = RetryingHostCall([&] {
          return MoveHostName(checked.folder, checked.leaf.c_str(), g_quarantine.held,
                              target.c_str());
        });
        if (error == HostError::kExists) continue;
        copy = error == HostError::kCrossDevice;
        if (!copy && error != HostError::kNone)
          RaiseRunTimeError(ErrorNumberOf(HostStep::kAccess, error), CauseOf(error));
        if (!copy) RequireMovedFileJudged(checked, target);
        if (copy) CopyHeldFile(checked, copied);
      }
      if (copy) {
        HostError error = NameHostFile(g_quarantine.held, copied.made, target.c_str());
        if (error == HostError::kExists) continue;
        if (error != HostError::kNone) RaiseRunTimeError(CopyError(error));
      }
    }
    const std::string moved = JoinHostPath(g_quarantine.host_folder, target);
    NoteFileCreated(moved);
    if (copy) {
      HostError error = DeleteCheckedFile(checked);
      if (error != HostError::kNone) {
        // Both would stay: the copy goes, by its own handle, and the
        // original is kept.
        DeleteHostFile(g_quarantine.held, target.c_str(), copied.made.file, false);
        NoteFileDeleted(moved);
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
