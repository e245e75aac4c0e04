#include "platform/files/random_files.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/file_checks.h"
#include "platform/files/folder_handle.h"
#include "platform/files/open_files.h"
#include "platform/host/host_files.h"
#include "platform/host/host_paths.h"
#include "platform/read_ahead/read_ahead.h"
#include "platform/run_end/break_flag.h"
#include "platform/run_end/run_time_error.h"
#include "platform/world/dos_world.h"
#include "platform/world/host_error_numbers.h"

namespace files {

namespace {

// The host path of each random file read ahead, by its number, in case
// more of it is read than its tail; their room is kept.
std::vector<std::string> g_ahead_paths;

// Opens the random file `host` now, as its turn finds it.
common::FileNumber OpenRandomNow(const world::HostName& host) {
  OpenFile opened;
  opened.mode = Mode::kRandom;
  host::HostStatus info;
  if (host.exists) {
    if (host.is_folder)
      run_end::RaiseRunTimeError(run_end::RunTimeErrorNumber::kPathFileAccessError);
    // A device, pipe or socket is never opened, as that may wait or change
    // something: it reads as empty. Gone since it was listed: empty too.
    // What the folder showed as a regular file is opened at once, links
    // refused, saving a look per file; anything else is looked at first.
    bool look = !host.is_plain_file;
    if (host.is_plain_file) {
      host::HostError error =
          OpenListedFile(host.path, host::HostReadOpen::kNoWaitNoLink, &opened.file, &info);
      // A link or a socket by now.
      look = error == host::HostError::kIsLink || error == host::HostError::kNoDevice;
      if (error != host::HostError::kNone && !look && error != host::HostError::kNotFound)
        run_end::RaiseRunTimeError(world::ErrorNumberOf(world::HostStep::kAccess, error));
    }
    if (look) {
      host::HostError looked = StatListedFile(host.path, false, &info);
      opened.through_link = looked == host::HostError::kNone && info.kind == host::HostKind::kLink;
      if (opened.through_link) looked = StatListedFile(host.path, true, &info);
      // A link that leads off the drive reads as empty, as a device does.
      if (looked != host::HostError::kNone) {
        if (looked != host::HostError::kNotFound && looked != host::HostError::kIsLink)
          run_end::RaiseRunTimeError(world::ErrorNumberOf(world::HostStep::kAccess, looked));
      } else if (info.kind == host::HostKind::kFile) {
        // Swapped for a pipe or a device since the look: not opened.
        info.kind = host::HostKind::kOther;
        host::HostError error =
            OpenListedFile(host.path, host::HostReadOpen::kNoWait, &opened.file, &info);
        if (error != host::HostError::kNone && error != host::HostError::kNotFound &&
            error != host::HostError::kNoDevice && error != host::HostError::kIsLink)
          run_end::RaiseRunTimeError(world::ErrorNumberOf(world::HostStep::kAccess, error));
      }
    }
    // Swapped for something else since the look at it; the host's open
    // tells, where it took the status.
    if (opened.file != host::HostFile::kNone && info.kind != host::HostKind::kFile &&
        (host::StatusOfHostFile(opened.file, &info) != host::HostError::kNone ||
         info.kind != host::HostKind::kFile)) {
      host::CloseHostFile(opened.file);
      opened.file = host::HostFile::kNone;
    }
  }
  const host::HostStatus* known = opened.file != host::HostFile::kNone ? &info : nullptr;
  return Register(std::move(opened), known);
}

// The file as a read-ahead thread opened and read it, from the folder the
// check holds now: what the folder showed as a regular file, opened by the
// same rules as at its turn.
common::FileNumber OpenReadAhead(const world::HostName& host,
                                 const read_ahead::ReadAheadTail& tail) {
  OpenFile opened;
  opened.mode = Mode::kRandom;
  opened.ahead = true;
  opened.device = tail.status.device;
  opened.inode = tail.status.inode;
  opened.length_known = true;
  opened.length = tail.status.size;
  opened.changed = tail.status.changed;
  opened.ahead_offset = tail.offset;
  opened.ahead_count = tail.count;
  std::memcpy(opened.ahead_bytes, tail.bytes, tail.count);
  const common::FileNumber number = Register(std::move(opened));
  if (g_ahead_paths.size() < size_t(number)) g_ahead_paths.resize(size_t(number));
  g_ahead_paths[size_t(number) - 1].assign(host.path);
  return number;
}

// More of a file read ahead than its tail: it is opened now, and only as
// the very file that was read.
void OpenAheadFile(OpenFile& file, common::FileNumber number) {
  host::HostStatus info;
  host::HostError error = OpenListedFile(g_ahead_paths[size_t(number) - 1],
                                         host::HostReadOpen::kNoWaitNoLink, &file.file, &info);
  if (error == host::HostError::kNone && (info.device != file.device || info.inode != file.inode)) {
    host::CloseHostFile(file.file);
    file.file = host::HostFile::kNone;
    error = host::HostError::kNotFound;
  }
  if (error != host::HostError::kNone) run_end::RaiseRunTimeError(TransferError(file, error));
}

}  // namespace

common::FileNumber OpenRandom(const common::Text& name) {
  run_end::BreakCheck();
  RequireValidName(name);
  // One path for every state file the check opens.
  static world::HostName host;
  world::ResolveFileName(name, host);
  const read_ahead::ReadAheadTail* tail = read_ahead::ReadAheadTurnOf(host.path);
  if (tail && host.exists && !host.is_folder && host.is_plain_file &&
      FolderHandleCurrent(host::SplitHostPath(host.path).folder))
    return OpenReadAhead(host, *tail);
  return OpenRandomNow(host);
}

common::FileNumber OpenRandomAgain(const common::Text& name) {
  run_end::BreakCheck();
  RequireValidName(name);
  return OpenRandomNow(world::ResolveFileName(name));
}

bool WasReadAhead(common::FileNumber number) {
  return number >= 1 && size_t(number) <= g_files.size() && g_files[number - 1].ahead;
}

bool FileStampOf(common::FileNumber number, FileStamp* stamp) {
  OpenFile& file = FileOf(number, Mode::kRandom);
  if ((file.file == host::HostFile::kNone && !file.ahead) || !file.length_known) return false;
  const host::HostLocalTime local = host::HostLocalTimeOf(file.changed.seconds);
  *stamp = {local.year, local.month, local.day, local.hour, local.minute, local.second};
  return true;
}

int64_t FileLength(common::FileNumber number) {
  run_end::BreakCheck();
  OpenFile& file = FileOf(number, Mode::kRandom);
  if (file.file == host::HostFile::kNone && !file.ahead) return 0;
  if (file.length_known) return file.length;
  host::HostStatus info;
  host::HostError error = host::StatusOfHostFile(file.file, &info);
  if (error != host::HostError::kNone) run_end::RaiseRunTimeError(TransferError(file, error));
  return info.size;
}

void ReadBlock(common::FileNumber number, int64_t position, size_t count, common::Text& block) {
  run_end::BreakCheck();
  OpenFile& file = FileOf(number, Mode::kRandom);
  if (file.ahead && file.file == host::HostFile::kNone && position >= 1) {
    const int64_t from = position - 1 - file.ahead_offset;
    if (from >= 0 && from + int64_t(count) <= int64_t(file.ahead_count)) {
      block.assign(file.ahead_bytes + from, count);
      return;
    }
    OpenAheadFile(file, number);
  }
  block.assign(count, '\0');
  if (file.file == host::HostFile::kNone || position < 1) return;
  size_t done = 0;
  while (done < count) {
    size_t got = 0;
    const int64_t at = position - 1 + int64_t(done);
    const host::HostError error = host::RetryingHostCallThroughBreak([&] {
      return host::ReadHostFileAt(file.file, at, block.data() + done, count - done, &got);
    });
    if (error != host::HostError::kNone) run_end::RaiseRunTimeError(TransferError(file, error));
    if (got == 0) break;  // the rest lies past the end and stays zero
    done += got;
  }
}

}  // namespace files
