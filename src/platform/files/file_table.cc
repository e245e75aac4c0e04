#include "platform/files/file_table.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_checks.h"
#include "platform/files/folder_handle.h"
#include "platform/files/open_files.h"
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

constexpr size_t kBufferSize = 64 * 1024;
// Most text files read are short (the start folder's listing): the first
// read asks for little, and each one after for twice as much, up to a
// whole buffer, so that a short file costs no buffer of 64 KB made and
// cleared.
constexpr size_t kFirstFill = 4 * 1024;
constexpr char kCtrlZ = 26;
// The bytes a line's plain run stops at: its ends, and Ctrl+Z (NUL is
// strcspn's own).
constexpr char kLineStops[] = {'\r', '\n', kCtrlZ, '\0'};

void WriteOut(OpenFile& file) {
  std::string_view bytes = file.pending;
  while (!bytes.empty()) {
    size_t written = 0;
    const host::HostError error = host::RetryingHostCallThroughBreak(
        [&] { return host::WriteHostFile(file.file, bytes, &written); });
    if (error != host::HostError::kNone || written == 0) {
      file.pending.clear();
      run_end::RaiseRunTimeError(TransferError(
          file, error == host::HostError::kNone ? host::HostError::kDiskFull : error));
    }
    bytes.remove_prefix(written);
  }
  file.pending.clear();
}

// Makes sure unread input is there; false at the physical end.
bool FillInput(OpenFile& file) {
  if (file.next < file.input.size()) return true;
  if (file.input_ended) return false;
  file.fill = std::clamp(file.fill * 2, kFirstFill, kBufferSize);
  file.input.resize(file.fill);
  file.next = 0;
  size_t got = 0;
  // A read of a file's bytes waits little; Ctrl+C is taken at the run's
  // next check.
  const host::HostError error = host::RetryingHostCallThroughBreak(
      [&] { return host::ReadHostFile(file.file, file.input.data(), file.fill, &got); });
  if (error != host::HostError::kNone) {
    file.input.clear();
    run_end::RaiseRunTimeError(TransferError(file, error));
  }
  file.input.resize(got);
  if (got == 0) file.input_ended = true;
  return got > 0;
}

// NUL bytes are dropped before anything looks at them: data that holds
// nothing else is at its end.
bool AtEnd(OpenFile& file) {
  // Asked several times a line: the plain case goes without a call.
  if (file.next < file.input.size() && file.input[file.next] != '\0')
    return file.input[file.next] == kCtrlZ;
  while (FillInput(file)) {
    if (file.input[file.next] != '\0') return file.input[file.next] == kCtrlZ;
    ++file.next;
  }
  return true;
}

// A file written aside that was not given its name: the file goes, and
// what has the name is as it was. Nothing is raised on the way out.
void TakeAsideFileAway(const OpenFile& file) {
  if (file.aside_name.empty()) return;
  if (host::DeleteHostName(file.aside_folder, file.aside_name.c_str()) == host::HostError::kNone)
    world::NoteFileDeleted(file.aside_path);
}

// Which host name a file about to be written by DOS name `name` has, after
// the checks every text file written goes through.
world::HostName CheckedWriteName(const common::Text& name) {
  run_end::BreakCheck();
  RequireValidName(name);
  world::HostName host = world::ResolveFileName(name);
  if (!host.exists) RequireCreatableName(name);
  const world::HostPlace place = world::PlaceOf(host.path);
  // A link is replaced, whatever it points to.
  if ((host.is_folder || host::IsReadOnly(place.folder, place.name.c_str())) &&
      !host::IsSymbolicLink(place.folder, place.name.c_str()))
    run_end::RaiseRunTimeError(run_end::RunTimeErrorNumber::kPathFileAccessError);
  return host;
}

// The name beside `host_name` a file is written under until it is whole;
// where it is taken, ".$$1" to ".$$7" in turn, then refused.
constexpr std::string_view kAsideSuffix = ".$$$";
constexpr int kAsideAttempts = 8;

}  // namespace

std::vector<OpenFile> g_files;

OpenFile& FileOf(common::FileNumber file, Mode mode) {
  if (file < 1 || size_t(file) > g_files.size() || g_files[file - 1].mode != mode)
    run_end::RaiseRunTimeError(run_end::RunTimeErrorNumber::kBadFileNameOrNumber);
  return g_files[file - 1];
}

// `known`: the open file's status, taken already.
common::FileNumber Register(OpenFile opened, const host::HostStatus* known) {
  host::HostStatus info;
  if (known) info = *known;
  if (opened.file != host::HostFile::kNone &&
      (known || host::StatusOfHostFile(opened.file, &info) == host::HostError::kNone)) {
    opened.device = info.device;
    opened.inode = info.inode;
    opened.on_device = info.kind == host::HostKind::kDevice;
    opened.length_known = true;
    opened.length = info.size;
    opened.changed = info.changed;
  }
  for (size_t i = 0; i < g_files.size(); ++i) {
    if (g_files[i].mode == Mode::kClosed) {
      g_files[i] = std::move(opened);
      return common::FileNumber(i + 1);
    }
  }
  g_files.push_back(std::move(opened));
  return common::FileNumber(g_files.size());
}

run_end::RunTimeErrorNumber TransferError(const OpenFile& file, host::HostError error) {
  return world::ErrorNumberOf(
      file.on_device ? world::HostStep::kDeviceTransfer : world::HostStep::kTransfer, error);
}

common::FileNumber OpenTextRead(const common::Text& name) {
  run_end::BreakCheck();
  RequireValidName(name);
  world::HostName host = world::ResolveFileName(name);
  if (!host.exists) run_end::RaiseRunTimeError(run_end::RunTimeErrorNumber::kFileNotFound);
  if (host.is_folder) run_end::RaiseRunTimeError(run_end::RunTimeErrorNumber::kPathFileAccessError);
  OpenFile opened;
  opened.mode = Mode::kTextRead;
  const world::HostPlace place = world::PlaceOf(host.path);
  host::HostError error = host::OpenHostFileToRead(place.folder, place.name.c_str(),
                                                   host::HostReadOpen::kPlain, &opened.file);
  if (place.folder != host::HostFolder::kNone) opened.start_folder_name = place.name;
  if (error != host::HostError::kNone)
    run_end::RaiseRunTimeError(world::ErrorNumberOf(world::HostStep::kOpenToRead, error));
  return Register(std::move(opened));
}

common::FileNumber OpenTextWrite(const common::Text& name) {
  world::HostName host = CheckedWriteName(name);
  const world::HostPlace place = world::PlaceOf(host.path);
  OpenFile opened;
  opened.mode = Mode::kTextWrite;
  bool replaced_link = false;
  host::HostError error = host::OpenHostFileToWrite(place.folder, place.name.c_str(), false,
                                                    &opened.file, &replaced_link);
  // kIsLink: a link the host cannot take away without what it points to;
  // no room for the entry or no free handle gives 67.
  if (error != host::HostError::kNone)
    run_end::RaiseRunTimeError(world::ErrorNumberOf(world::HostStep::kOpenToWrite, error));
  if (replaced_link) world::NoteFileDeleted(host.path);
  if (!host.exists || replaced_link) world::NoteFileCreated(host.path);
  return Register(std::move(opened));
}

common::FileNumber OpenTextWriteAside(const common::Text& name) {
  world::HostName host = CheckedWriteName(name);
  const world::HostPlace final_place = world::PlaceOf(host.path);
  OpenFile opened;
  opened.mode = Mode::kTextWrite;
  host::HostError error = host::HostError::kExists;
  // A name taken, also one a run that was killed left, stays as it is: the
  // next one is tried, and nothing is ever deleted to make room.
  std::string aside_path;
  world::HostPlace aside_place;
  for (int attempt = 0; attempt < kAsideAttempts && error == host::HostError::kExists; ++attempt) {
    aside_path = host.path + std::string(kAsideSuffix);
    if (attempt > 0) aside_path.back() = char('0' + attempt);
    aside_place = world::PlaceOf(aside_path);
    error = host::RetryingHostCall([&] {
      return host::CreateHostFile(aside_place.folder, aside_place.name.c_str(), &opened.file);
    });
  }
  if (error != host::HostError::kNone)
    run_end::RaiseRunTimeError(world::ErrorNumberOf(world::HostStep::kOpenToWrite, error));
  opened.aside_folder = aside_place.folder;
  opened.aside_name = aside_place.name;
  opened.final_name = final_place.name;
  opened.aside_path = aside_path;
  opened.final_path = host.path;
  world::NoteFileCreated(opened.aside_path);
  return Register(std::move(opened));
}

void CommitTextFile(common::FileNumber number) {
  OpenFile& file = FileOf(number, Mode::kTextWrite);
  if (file.aside_name.empty())
    run_end::RaiseRunTimeError(run_end::RunTimeErrorNumber::kBadFileNameOrNumber);
  PutLinesOnDisk(number);
  OpenFile closing = std::move(file);
  file = OpenFile();
  host::HostError error = host::CloseHostFile(closing.file);
  if (error != host::HostError::kNone && error != host::HostError::kInterrupted) {
    TakeAsideFileAway(closing);
    run_end::RaiseRunTimeError(TransferError(closing, error));
  }
  error = host::RetryingHostCall([&] {
    return host::ReplaceHostName(closing.aside_folder, closing.aside_name.c_str(),
                                 closing.final_name.c_str());
  });
  if (error != host::HostError::kNone) {
    TakeAsideFileAway(closing);
    run_end::RaiseRunTimeError(world::ErrorNumberOf(world::HostStep::kOpenToWrite, error));
  }
  world::NoteFileDeleted(closing.aside_path);
  // What had the name before, if anything, is gone with it.
  world::NoteFileDeleted(closing.final_path);
  world::NoteFileCreated(closing.final_path);
}

FileIdentity IdentityOf(common::FileNumber number) {
  if (number < 1 || size_t(number) > g_files.size()) return {};
  const OpenFile& file = g_files[number - 1];
  if (file.mode == Mode::kClosed || (file.file == host::HostFile::kNone && !file.ahead)) return {};
  return {file.device, file.inode, file.through_link, file.start_folder_name};
}

common::Text ReadLine(common::FileNumber number) {
  common::Text line;
  ReadLine(number, line);
  return line;
}

void ReadLine(common::FileNumber number, common::Text& line) {
  run_end::BreakCheck();
  OpenFile& file = FileOf(number, Mode::kTextRead);
  if (AtEnd(file)) run_end::RaiseRunTimeError(run_end::RunTimeErrorNumber::kInputPastEndOfFile);
  line.clear();
  bool after_lone_lf = false;
  while (!AtEnd(file)) {
    // Plain bytes go over in one piece; only line ends, NUL and Ctrl+Z need
    // a look of their own. The string's terminator ends the last run.
    const char* begin = file.input.data() + file.next;
    const char* stop = begin + std::strcspn(begin, kLineStops);
    if (stop > begin) {
      line.append(begin, stop);
      file.next += size_t(stop - begin);
      after_lone_lf = false;
      // A line end right after the run is taken here; NUL, Ctrl+Z and the
      // buffer's end are for AtEnd to tell.
      if (*stop != '\r' && *stop != '\n') continue;
    }
    char c = file.input[file.next++];
    if (c == '\r' && !after_lone_lf) {
      if (!AtEnd(file) && file.input[file.next] == '\n') ++file.next;
      return;
    }
    after_lone_lf = c == '\n';
    line += c;
  }
}

bool AtEndOfData(common::FileNumber number) {
  run_end::BreakCheck();
  return AtEnd(FileOf(number, Mode::kTextRead));
}

void WriteLine(common::FileNumber number, std::string_view text) {
  run_end::BreakCheck();
  OpenFile& file = FileOf(number, Mode::kTextWrite);
  file.pending.append(text);
  file.pending.append("\r\n");
  if (file.pending.size() >= kBufferSize) WriteOut(file);
}

void WritePendingLines(common::FileNumber number) {
  if (number < 1 || size_t(number) > g_files.size()) return;
  OpenFile& file = g_files[number - 1];
  if (file.mode == Mode::kTextWrite && !file.pending.empty()) WriteOut(file);
}

void PutLinesOnDisk(common::FileNumber number) {
  WritePendingLines(number);
  if (number < 1 || size_t(number) > g_files.size()) return;
  OpenFile& file = g_files[number - 1];
  if (file.mode != Mode::kTextWrite || file.file == host::HostFile::kNone) return;
  // A record is put on disk whole, also on the way out of an interrupted
  // run (the log closed, a file given its name); Ctrl+C is taken at the
  // run's next check.
  const host::HostError error =
      host::RetryingHostCallThroughBreak([&] { return host::SyncHostFile(file.file); });
  if (error != host::HostError::kNone) run_end::RaiseRunTimeError(TransferError(file, error));
}

// No break check here: closing is also the way out of an interrupted run.
void CloseFile(common::FileNumber number) {
  if (number < 1 || size_t(number) > g_files.size()) return;
  OpenFile& file = g_files[number - 1];
  if (file.mode == Mode::kClosed) return;
  OpenFile closing = std::move(file);
  file = OpenFile();
  if (closing.file == host::HostFile::kNone) return;
  // Not given its name: nothing of it is wanted any more.
  if (!closing.aside_name.empty()) {
    host::CloseHostFile(closing.file);
    TakeAsideFileAway(closing);
    return;
  }
  try {
    if (!closing.pending.empty()) WriteOut(closing);
  } catch (...) {
    host::CloseHostFile(closing.file);
    throw;
  }
  host::HostError error = host::CloseHostFile(closing.file);
  if (error != host::HostError::kNone && error != host::HostError::kInterrupted)
    run_end::RaiseRunTimeError(TransferError(closing, error));
}

void CloseAllFiles() {
  read_ahead::StopReadAhead();
  // Every file is closed even when one of them fails; the first failure wins.
  std::exception_ptr first;
  for (size_t i = 0; i < g_files.size(); ++i) {
    try {
      CloseFile(common::FileNumber(i + 1));
    } catch (...) {
      if (!first) first = std::current_exception();
      g_files[i] = OpenFile();
    }
  }
  host::EndHostDeletions();
  if (first) std::rethrow_exception(first);
}

bool IsOpenHere(uint64_t device, uint64_t inode) {
  for (const OpenFile& file : g_files)
    if (file.mode != Mode::kClosed && (file.file != host::HostFile::kNone || file.ahead) &&
        file.device == device && file.inode == inode)
      return true;
  return false;
}

// At the end, so that the lines that raise, which the failure addresses
// name, stay where they were.
int64_t TextLength(common::FileNumber number) {
  if (number < 1 || size_t(number) > g_files.size()) return 0;
  const OpenFile& file = g_files[number - 1];
  if (file.mode != Mode::kTextWrite) return 0;
  host::HostStatus info;
  const bool sized = file.file != host::HostFile::kNone && !file.on_device &&
                     host::StatusOfHostFile(file.file, &info) == host::HostError::kNone;
  return (sized ? info.size : 0) + int64_t(file.pending.size());
}

void CutTextFile(common::FileNumber number, int64_t length) {
  if (number < 1 || size_t(number) > g_files.size()) return;
  OpenFile& file = g_files[number - 1];
  if (file.mode != Mode::kTextWrite || length < 0) return;
  host::HostStatus info;
  const bool sized = file.file != host::HostFile::kNone && !file.on_device &&
                     host::StatusOfHostFile(file.file, &info) == host::HostError::kNone;
  const int64_t handed = sized ? info.size : 0;
  if (length >= handed) {
    file.pending.resize(std::min(file.pending.size(), size_t(length - handed)));
    return;
  }
  file.pending.clear();
  if (host::SetHostFileSize(file.file, length) != host::HostError::kNone ||
      host::SetHostFilePosition(file.file, length) != host::HostError::kNone)
    return;
  host::RetryingHostCallThroughBreak([&] { return host::SyncHostFile(file.file); });
}

}  // namespace files
