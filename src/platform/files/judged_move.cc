#include "platform/files/judged_move.h"

#include <algorithm>
#include <optional>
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

namespace {

// The piece a copy moves at a time.
constexpr size_t kCopyChunk = 64 * 1024;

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
    const HostError error = RetryingHostCallThroughBreak(
        [&] { return WriteHostFileAt(file, offset, bytes, &written); });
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
    const HostError error = RetryingHostCallThroughBreak(
        [&] { return ReadHostFileAt(file, offset, bytes, count, &got); });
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

namespace {

// What a rename moved is looked at where it arrived: a file put at the
// judged name in the last moment goes back under its name, and the run
// ends with 53, as it would at a deletion.
void RequireMovedFileJudged(const CheckedFile& checked, const std::string& target) {
  HostStatus arrived;
  const bool looked =
      StatHostName(g_quarantine.held, target.c_str(), false, &arrived) == HostError::kNone;
  // A rename stays on one file system, so the inode alone tells the file;
  // Wine numbers the volume of each drive letter of its own.
  const bool judged = looked && (checked.link ? arrived.kind == HostKind::kLink
                                              : arrived.kind == HostKind::kFile &&
                                                    arrived.inode == checked.info.inode);
  if (judged) return;
  if (looked) MoveHostName(g_quarantine.held, target.c_str(), checked.folder, checked.leaf.c_str());
  RaiseRunTimeError(RunTimeErrorNumber::kFileNotFound);
}

}  // namespace

void HoldMoveFolder(const Text& folder) {
  CloseHostFolder(g_quarantine.held);
  g_quarantine = Quarantine{};
  std::optional<DosFolder> found = ExistingFolder(folder);
  if (!found) RaiseRunTimeError(RunTimeErrorNumber::kPathNotFound);
  const std::string host = HostPathOf(*found);
  const HostFolder held = OpenHostFolder(host);
  if (held == HostFolder::kNone) RaiseRunTimeError(RunTimeErrorNumber::kPathNotFound);
  g_quarantine = Quarantine{folder, host, held, DosWorldNumber()};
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
