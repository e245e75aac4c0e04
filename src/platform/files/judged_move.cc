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

namespace files {

namespace {

// The piece a copy moves at a time.
constexpr size_t kCopyChunk = 64 * 1024;

// The names a moved file may get, in turn: its own (n = 0), where that is a
// DOS name, then its short name numbered in the 8.3 style: KAPUTT~1.DAT, ...,
// KAPUT~10.DAT. Empty: no such name.
common::Text QuarantineName(const std::string& host_name, const common::Text& short_name, int n) {
  if (n == 0) {
    common::Text own = common::cp850::FromUtf8(host_name);
    return common::cp850::ToUtf8(own) == host_name && IsValidName(own) ? own : common::Text();
  }
  size_t dot = short_name.rfind('.');
  common::Text stem = dot == common::Text::npos ? short_name : short_name.substr(0, dot);
  common::Text extension = dot == common::Text::npos ? common::Text() : short_name.substr(dot);
  // Appended, not "~" + a temporary string: that draws a false -Wrestrict
  // from GCC 12 at -O2.
  common::Text number = "~";
  number += std::to_string(n);
  return common::Left(stem, 8 > number.size() ? 8 - number.size() : 0) + number + extension;
}

// Enough numbered names for any quarantine a user keeps.
constexpr int kQuarantineNames = 9999;

run_end::RunTimeErrorNumber CopyError(host::HostError error) {
  return world::ErrorNumberOf(world::HostStep::kCopy, error);
}

// The /move: folder, held from the start of the run: every move ends in
// it, wherever its path may lead by then.
struct Quarantine {
  common::Text dos_folder;
  std::string host_folder;
  host::HostFolder held = host::HostFolder::kNone;
  uint64_t world = 0;
};
Quarantine g_quarantine;

// A copy never named goes with it.
struct NewFile {
  host::HostNewFile made;
  ~NewFile() { host::DiscardHostFile(g_quarantine.held, made); }
};

void WriteAllAt(host::HostFile file, int64_t offset, std::string_view bytes) {
  while (!bytes.empty()) {
    size_t written = 0;
    const host::HostError error = host::RetryingHostCallThroughBreak(
        [&] { return host::WriteHostFileAt(file, offset, bytes, &written); });
    if (error != host::HostError::kNone || written == 0)
      run_end::RaiseRunTimeError(
          CopyError(error == host::HostError::kNone ? host::HostError::kDiskFull : error));
    bytes.remove_prefix(written);
    offset += int64_t(written);
  }
}

// Reads `count` bytes at `offset`, or what there is.
size_t ReadAt(host::HostFile file, int64_t offset, char* bytes, size_t count) {
  for (;;) {
    size_t got = 0;
    const host::HostError error = host::RetryingHostCallThroughBreak(
        [&] { return host::ReadHostFileAt(file, offset, bytes, count, &got); });
    if (error != host::HostError::kNone)
      run_end::RaiseRunTimeError(world::ErrorNumberOf(world::HostStep::kAccess, error));
    return got;
  }
}

// Each part of `from` that holds data, in turn; the holes between stay
// holes, so that a sparse file of 4 GiB costs its data alone.
template <typename Act>
void ForEachDataPart(host::HostFile from, int64_t size, const Act& act) {
  for (int64_t offset = 0; offset < size;) {
    int64_t start = 0, end = 0;
    host::HostError error =
        host::RetryingHostCall([&] { return host::NextHostFileData(from, offset, &start, &end); });
    if (error != host::HostError::kNone)
      run_end::RaiseRunTimeError(world::ErrorNumberOf(world::HostStep::kAccess, error));
    if (start >= size || end <= start) break;
    act(start, std::min(end, size));
    offset = end;
  }
}

// Copies the held file into a new file of the quarantine that has no name
// yet, has the disk hold it and reads it back: only bytes that came back
// the same let the original go.
void CopyHeldFile(const CheckedFile& checked, NewFile& copy) {
  host::HostError error = host::CreateNamelessHostFile(g_quarantine.held, &copy.made);
  if (error != host::HostError::kNone) run_end::RaiseRunTimeError(CopyError(error));
  const host::HostFile from = checked.held.file;
  const host::HostFile to = copy.made.file;
  const int64_t size = checked.info.size;
  std::string chunk(kCopyChunk, '\0'), back(kCopyChunk, '\0');
  ForEachDataPart(from, size, [&](int64_t start, int64_t end) {
    for (int64_t at = start; at < end;) {
      run_end::BreakCheck();
      const size_t want = size_t(std::min<int64_t>(end - at, int64_t(kCopyChunk)));
      const size_t got = ReadAt(from, at, chunk.data(), want);
      if (got == 0) break;
      WriteAllAt(to, at, std::string_view(chunk.data(), got));
      at += int64_t(got);
    }
  });
  error = host::SetHostFileSize(to, size);
  if (error == host::HostError::kNone)
    error = host::RetryingHostCall([&] { return host::SyncHostFile(to); });
  if (error != host::HostError::kNone) run_end::RaiseRunTimeError(CopyError(error));
  host::HostStatus made;
  if (host::StatusOfHostFile(to, &made) != host::HostError::kNone || made.size != size)
    run_end::RaiseRunTimeError(run_end::RunTimeErrorNumber::kDeviceIoError);
  ForEachDataPart(from, size, [&](int64_t start, int64_t end) {
    for (int64_t at = start; at < end;) {
      const size_t want = size_t(std::min<int64_t>(end - at, int64_t(kCopyChunk)));
      const size_t got = ReadAt(from, at, chunk.data(), want);
      if (got == 0) break;
      if (ReadAt(to, at, back.data(), got) != got || chunk.compare(0, got, back, 0, got) != 0)
        run_end::RaiseRunTimeError(run_end::RunTimeErrorNumber::kDeviceIoError);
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
  host::HostStatus arrived;
  const bool looked = host::StatHostName(g_quarantine.held, target.c_str(), false, &arrived) ==
                      host::HostError::kNone;
  // A rename stays on one file system, so the inode alone tells the file;
  // Wine numbers the volume of each drive letter of its own.
  const bool judged = looked && (checked.link ? arrived.kind == host::HostKind::kLink
                                              : arrived.kind == host::HostKind::kFile &&
                                                    arrived.inode == checked.info.inode);
  if (judged) return;
  if (looked)
    host::MoveHostName(g_quarantine.held, target.c_str(), checked.folder, checked.leaf.c_str());
  run_end::RaiseRunTimeError(run_end::RunTimeErrorNumber::kFileNotFound);
}

}  // namespace

void HoldMoveFolder(const common::Text& folder) {
  host::CloseHostFolder(g_quarantine.held);
  g_quarantine = Quarantine{};
  std::optional<world::DosFolder> found = world::ExistingFolder(folder);
  if (!found) run_end::RaiseRunTimeError(run_end::RunTimeErrorNumber::kPathNotFound);
  const std::string host = world::HostPathOf(*found);
  const host::HostFolder held = host::OpenHostFolder(host);
  if (held == host::HostFolder::kNone)
    run_end::RaiseRunTimeError(run_end::RunTimeErrorNumber::kPathNotFound);
  g_quarantine = Quarantine{folder, host, held, world::DosWorldNumber()};
}

common::Text MoveJudgedFile(const common::Text& name, const FileIdentity& judged,
                            const common::Text& folder) {
  read_ahead::ReadAheadPause pause;
  if (g_quarantine.held == host::HostFolder::kNone || g_quarantine.dos_folder != folder ||
      g_quarantine.world != world::DosWorldNumber())
    HoldMoveFolder(folder);
  CheckedFile checked;
  CheckJudgedFile(name, judged, checked);
  const std::string& from = checked.host.path;
  bool copy = false;
  NewFile copied;
  for (int n = 0; n <= kQuarantineNames; ++n) {
    const common::Text candidate = QuarantineName(checked.leaf, name, n);
    if (candidate.empty()) continue;
    const common::Text dos_name = folder + candidate;
    std::string target;
    {
      // What goes wrong at the new name is named by it.
      run_end::ConcernedName concern(dos_name);
      world::HostName known = world::ResolveFileName(dos_name);
      if (known.exists) continue;
      target = std::string(host::SplitHostPath(known.path).name);
      if (!copy) {
        // From the held folder into the held quarantine, as the checks
        // ended there.
        host::HostError error = host::RetryingHostCall([&] {
          return host::MoveHostName(checked.folder, checked.leaf.c_str(), g_quarantine.held,
                                    target.c_str());
        });
        if (error == host::HostError::kExists) continue;
        copy = error == host::HostError::kCrossDevice;
        if (!copy && error != host::HostError::kNone)
          run_end::RaiseRunTimeError(world::ErrorNumberOf(world::HostStep::kAccess, error),
                                     CauseOf(error));
        if (!copy) RequireMovedFileJudged(checked, target);
        if (copy) CopyHeldFile(checked, copied);
      }
      if (copy) {
        host::HostError error = host::NameHostFile(g_quarantine.held, copied.made, target.c_str());
        if (error == host::HostError::kExists) continue;
        if (error != host::HostError::kNone) run_end::RaiseRunTimeError(CopyError(error));
      }
    }
    const std::string moved = host::JoinHostPath(g_quarantine.host_folder, target);
    world::NoteFileCreated(moved);
    if (copy) {
      host::HostError error = DeleteCheckedFile(checked);
      if (error != host::HostError::kNone) {
        // Both would stay: the copy goes, by its own handle, and the
        // original is kept.
        host::DeleteHostFile(g_quarantine.held, target.c_str(), copied.made.file, false);
        world::NoteFileDeleted(moved);
        NoteUnlinked(from, error);
      }
    }
    world::NoteFileDeleted(from);
    return dos_name;
  }
  run_end::RaiseRunTimeError(run_end::RunTimeErrorNumber::kFileAlreadyExists);
}

common::Text QuarantineNameFor(const common::Text& name, const common::Text& folder) {
  const std::string leaf(host::SplitHostPath(world::ResolveFileName(name).path).name);
  for (int n = 0; n <= kQuarantineNames; ++n) {
    const common::Text candidate = QuarantineName(leaf, name, n);
    if (candidate.empty()) continue;
    const common::Text dos_name = folder + candidate;
    run_end::ConcernedName concern(dos_name);
    if (!world::ResolveFileName(dos_name).exists) return dos_name;
  }
  run_end::RaiseRunTimeError(run_end::RunTimeErrorNumber::kFileAlreadyExists);
}

}  // namespace files
