#include "platform/files/file_services.h"

#include <array>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "common/cp850.h"
#include "platform/dos_world.h"
#include "platform/files/folder_handle.h"
#include "platform/host/host_files.h"
#include "platform/host/host_paths.h"
#include "platform/read_ahead.h"
#include "platform/run_end.h"
#include "platform/start_folder.h"

namespace {

enum class Mode { kClosed, kTextRead, kTextWrite, kRandom };

struct OpenFile {
  Mode mode = Mode::kClosed;
  HostFile file = HostFile::kNone;  // none with kRandom: a missing name, read as empty
  uint64_t device = 0;
  uint64_t inode = 0;
  bool on_device = false;         // a character or block device, or a pipe
  bool through_link = false;      // a random file's name was a symbolic link
  std::string start_folder_name;  // its host name there, when it lies in the start folder
  std::string pending;            // lines not yet written out
  std::string input;              // bytes read ahead for ReadLine
  size_t next = 0;                // first unread byte of `input`
  bool input_ended = false;
  // A random file's length as its status gave it at the open, which FileLength
  // asks for next: the check costs one status call per file, not two.
  bool length_known = false;
  int64_t length = 0;
};

constexpr size_t kBufferSize = 64 * 1024;
constexpr char kCtrlZ = 26;

std::vector<OpenFile> g_files;

OpenFile& FileOf(FileNumber file, Mode mode) {
  if (file < 1 || size_t(file) > g_files.size() || g_files[file - 1].mode != mode)
    RaiseRunTimeError(RunTimeErrorNumber::kBadFileNameOrNumber);
  return g_files[file - 1];
}

// `known`: the open file's status, taken already.
FileNumber Register(OpenFile opened, const HostStatus* known = nullptr) {
  HostStatus info;
  if (known) info = *known;
  if (opened.file != HostFile::kNone &&
      (known || StatusOfHostFile(opened.file, &info) == HostError::kNone)) {
    opened.device = info.device;
    opened.inode = info.inode;
    opened.on_device = info.kind == HostKind::kDevice;
    opened.length_known = true;
    opened.length = info.size;
  }
  for (size_t i = 0; i < g_files.size(); ++i) {
    if (g_files[i].mode == Mode::kClosed) {
      g_files[i] = std::move(opened);
      return FileNumber(i + 1);
    }
  }
  g_files.push_back(std::move(opened));
  return FileNumber(g_files.size());
}

// DOS refuses these characters in a file name; a colon only follows a drive.
constexpr std::array<bool, 256> kRefusedInName = [] {
  std::array<bool, 256> refused{};
  for (int c = 0; c < 32; ++c) refused[c] = true;
  for (char c : std::string_view("\"+,;<=>[]|")) refused[static_cast<unsigned char>(c)] = true;
  return refused;
}();

void RequireValidName(const Text& name) {
  if (name.empty()) RaiseRunTimeError(RunTimeErrorNumber::kBadFileName);
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char c = name[i];
    if (kRefusedInName[c] || (c == ':' && i != 1))
      RaiseRunTimeError(RunTimeErrorNumber::kBadFileName);
  }
}

// No DOS name holds a wildcard, so none is ever made.
void RequireCreatableName(const Text& name) {
  if (name.find_first_of("*?") != Text::npos) RaiseRunTimeError(RunTimeErrorNumber::kBadFileName);
}

bool IsRefusal(HostError error) {
  return error == HostError::kRefused;
}

// Another program holding a file: on Linux a running program's image, a
// busy device, a lock.
bool IsSharingConflict(HostError error) {
  return error == HostError::kInUse;
}

// A refused open or deletion: 70 for a write-protected disk or a sharing
// conflict, else 75.
RunTimeErrorNumber RefusalError(HostError error) {
  return error == HostError::kReadOnlyDisk || IsSharingConflict(error)
             ? RunTimeErrorNumber::kPermissionDenied
             : RunTimeErrorNumber::kPathFileAccessError;
}

bool IsFolderMissing(HostError error) {
  return error == HostError::kNotFound || error == HostError::kNotAFolder;
}

RunTimeErrorNumber TransferError(const OpenFile& file, HostError error) {
  if (error == HostError::kDiskFull) return RunTimeErrorNumber::kDiskFull;
  if (IsSharingConflict(error) || error == HostError::kReadOnlyDisk)
    return RunTimeErrorNumber::kPermissionDenied;
  return file.on_device ? RunTimeErrorNumber::kDeviceIoError
                        : RunTimeErrorNumber::kPathFileAccessError;
}

void WriteOut(OpenFile& file) {
  std::string_view bytes = file.pending;
  while (!bytes.empty()) {
    size_t written = 0;
    HostError error = WriteHostFile(file.file, bytes, &written);
    if (error == HostError::kInterrupted) continue;
    if (error != HostError::kNone || written == 0) {
      file.pending.clear();
      RaiseRunTimeError(
          TransferError(file, error == HostError::kNone ? HostError::kDiskFull : error));
    }
    bytes.remove_prefix(written);
  }
  file.pending.clear();
}

// Makes sure unread input is there; false at the physical end.
bool FillInput(OpenFile& file) {
  if (file.next < file.input.size()) return true;
  if (file.input_ended) return false;
  file.input.resize(kBufferSize);
  file.next = 0;
  size_t got = 0;
  HostError error;
  do {
    error = ReadHostFile(file.file, file.input.data(), kBufferSize, &got);
  } while (error == HostError::kInterrupted);
  if (error != HostError::kNone) {
    file.input.clear();
    RaiseRunTimeError(TransferError(file, error));
  }
  file.input.resize(got);
  if (got == 0) file.input_ended = true;
  return got > 0;
}

// NUL bytes are dropped before anything looks at them: data that holds
// nothing else is at its end.
bool AtEnd(OpenFile& file) {
  while (FillInput(file)) {
    if (file.input[file.next] != '\0') return file.input[file.next] == kCtrlZ;
    ++file.next;
  }
  return true;
}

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
  if (looked != HostError::kNone)
    RaiseRunTimeError(IsFolderMissing(looked) ? RunTimeErrorNumber::kFileNotFound
                                              : RefusalError(looked));
  if (!IsJudgedFile(*status, judged)) RaiseRunTimeError(RunTimeErrorNumber::kFileNotFound);
  return link;
}

// A file the program itself still has open.
void RequireNotHeldHere(const HostStatus& info) {
  for (const OpenFile& file : g_files)
    if (file.mode != Mode::kClosed && file.file != HostFile::kNone && file.device == info.device &&
        file.inode == info.inode)
      RaiseRunTimeError(RunTimeErrorNumber::kFileAlreadyOpen);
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
    if (result != HostError::kNotFound) RaiseRunTimeError(RefusalError(result));
    NoteFileDeleted(path);
    RaiseRunTimeError(RunTimeErrorNumber::kFileNotFound);
  }
  NoteFileDeleted(path);
}

}  // namespace

FileNumber OpenTextRead(const Text& name) {
  BreakCheck();
  RequireValidName(name);
  HostName host = ResolveFileName(name);
  if (!host.exists) RaiseRunTimeError(RunTimeErrorNumber::kFileNotFound);
  if (host.is_folder) RaiseRunTimeError(RunTimeErrorNumber::kPathFileAccessError);
  OpenFile opened;
  opened.mode = Mode::kTextRead;
  const HostPlace place = PlaceOf(host.path);
  HostError error =
      OpenHostFileToRead(place.folder, place.name.c_str(), HostReadOpen::kPlain, &opened.file);
  if (place.folder != HostFolder::kNone) opened.start_folder_name = place.name;
  if (error != HostError::kNone) {
    RaiseRunTimeError(IsRefusal(error) || IsSharingConflict(error) || error == HostError::kIsLink
                          ? RefusalError(error)
                          : RunTimeErrorNumber::kFileNotFound);
  }
  return Register(std::move(opened));
}

FileNumber OpenTextWrite(const Text& name) {
  BreakCheck();
  RequireValidName(name);
  HostName host = ResolveFileName(name);
  if (!host.exists) RequireCreatableName(name);
  const HostPlace place = PlaceOf(host.path);
  // A link is replaced, whatever it points to.
  if ((host.is_folder || IsReadOnly(place.folder, place.name.c_str())) &&
      !IsSymbolicLink(place.folder, place.name.c_str()))
    RaiseRunTimeError(RunTimeErrorNumber::kPathFileAccessError);
  OpenFile opened;
  opened.mode = Mode::kTextWrite;
  bool replaced_link = false;
  HostError error =
      OpenHostFileToWrite(place.folder, place.name.c_str(), false, &opened.file, &replaced_link);
  if (error != HostError::kNone) {
    // kIsLink: a link the host cannot take away without what it points to.
    if (IsRefusal(error) || IsSharingConflict(error) || error == HostError::kReadOnlyDisk ||
        error == HostError::kIsLink)
      RaiseRunTimeError(RefusalError(error));
    if (IsFolderMissing(error)) RaiseRunTimeError(RunTimeErrorNumber::kPathNotFound);
    if (error == HostError::kNameTooLong) RaiseRunTimeError(RunTimeErrorNumber::kBadFileName);
    // No room for the entry, no free handle, anything else.
    RaiseRunTimeError(RunTimeErrorNumber::kTooManyFiles);
  }
  if (replaced_link) NoteFileDeleted(host.path);
  if (!host.exists || replaced_link) NoteFileCreated(host.path);
  return Register(std::move(opened));
}

FileNumber OpenRandom(const Text& name) {
  BreakCheck();
  RequireValidName(name);
  HostName host = ResolveFileName(name);
  ReadAheadTurnOf(host.path);
  OpenFile opened;
  opened.mode = Mode::kRandom;
  HostStatus info;
  if (host.exists) {
    if (host.is_folder) RaiseRunTimeError(RunTimeErrorNumber::kPathFileAccessError);
    // A device, pipe or socket is never opened, as that may wait or change
    // something: it reads as empty. Gone since it was listed: empty too.
    // What the folder showed as a regular file is opened at once, links
    // refused, saving a look per file; anything else is looked at first.
    bool look = !host.is_plain_file;
    if (host.is_plain_file) {
      HostError error = OpenListedFile(host.path, HostReadOpen::kNoWaitNoLink, &opened.file);
      // A link or a socket by now.
      look = error == HostError::kIsLink || error == HostError::kNoDevice;
      if (error != HostError::kNone && !look && error != HostError::kNotFound)
        RaiseRunTimeError(RefusalError(error));
    }
    if (look) {
      HostError looked = StatListedFile(host.path, false, &info);
      opened.through_link = looked == HostError::kNone && info.kind == HostKind::kLink;
      if (opened.through_link) looked = StatListedFile(host.path, true, &info);
      if (looked != HostError::kNone) {
        if (looked != HostError::kNotFound) RaiseRunTimeError(RefusalError(looked));
      } else if (info.kind == HostKind::kFile) {
        HostError error = OpenListedFile(host.path, HostReadOpen::kNoWait, &opened.file);
        if (error != HostError::kNone && error != HostError::kNotFound)
          RaiseRunTimeError(RefusalError(error));
      }
    }
    // Swapped for something else since the look at it.
    if (opened.file != HostFile::kNone &&
        (StatusOfHostFile(opened.file, &info) != HostError::kNone ||
         info.kind != HostKind::kFile)) {
      CloseHostFile(opened.file);
      opened.file = HostFile::kNone;
    }
  }
  const HostStatus* known = opened.file != HostFile::kNone ? &info : nullptr;
  return Register(std::move(opened), known);
}

FileIdentity IdentityOf(FileNumber number) {
  if (number < 1 || size_t(number) > g_files.size()) return {};
  const OpenFile& file = g_files[number - 1];
  if (file.mode == Mode::kClosed || file.file == HostFile::kNone) return {};
  return {file.device, file.inode, file.through_link, file.start_folder_name};
}

Text ReadLine(FileNumber number) {
  BreakCheck();
  OpenFile& file = FileOf(number, Mode::kTextRead);
  if (AtEnd(file)) RaiseRunTimeError(RunTimeErrorNumber::kInputPastEndOfFile);
  Text line;
  bool after_lone_lf = false;
  while (!AtEnd(file)) {
    // Plain bytes go over in one piece; only line ends, NUL and Ctrl+Z need
    // a look of their own.
    const char* begin = file.input.data() + file.next;
    const char* end = file.input.data() + file.input.size();
    const char* stop = begin;
    while (stop < end && *stop != '\r' && *stop != '\n' && *stop != '\0' && *stop != kCtrlZ) ++stop;
    if (stop > begin) {
      line.append(begin, stop);
      file.next += size_t(stop - begin);
      after_lone_lf = false;
      continue;
    }
    char c = file.input[file.next++];
    if (c == '\r' && !after_lone_lf) {
      if (!AtEnd(file) && file.input[file.next] == '\n') ++file.next;
      return line;
    }
    after_lone_lf = c == '\n';
    line += c;
  }
  return line;
}

bool AtEndOfData(FileNumber number) {
  BreakCheck();
  return AtEnd(FileOf(number, Mode::kTextRead));
}

int64_t FileLength(FileNumber number) {
  BreakCheck();
  OpenFile& file = FileOf(number, Mode::kRandom);
  if (file.file == HostFile::kNone) return 0;
  if (file.length_known) return file.length;
  HostStatus info;
  HostError error = StatusOfHostFile(file.file, &info);
  if (error != HostError::kNone) RaiseRunTimeError(TransferError(file, error));
  return info.size;
}

Text ReadBlock(FileNumber number, int64_t position, size_t count) {
  BreakCheck();
  OpenFile& file = FileOf(number, Mode::kRandom);
  Text block(count, '\0');
  if (file.file == HostFile::kNone || position < 1) return block;
  size_t done = 0;
  while (done < count) {
    size_t got = 0;
    HostError error = ReadHostFileAt(file.file, position - 1 + int64_t(done), block.data() + done,
                                     count - done, &got);
    if (error == HostError::kInterrupted) continue;
    if (error != HostError::kNone) RaiseRunTimeError(TransferError(file, error));
    if (got == 0) break;  // the rest lies past the end and stays zero
    done += got;
  }
  return block;
}

void WriteLine(FileNumber number, std::string_view text) {
  BreakCheck();
  OpenFile& file = FileOf(number, Mode::kTextWrite);
  file.pending.append(text);
  file.pending.append("\r\n");
  if (file.pending.size() >= kBufferSize) WriteOut(file);
}

void WritePendingLines(FileNumber number) {
  if (number < 1 || size_t(number) > g_files.size()) return;
  OpenFile& file = g_files[number - 1];
  if (file.mode == Mode::kTextWrite && !file.pending.empty()) WriteOut(file);
}

void PutLinesOnDisk(FileNumber number) {
  WritePendingLines(number);
  if (number < 1 || size_t(number) > g_files.size()) return;
  OpenFile& file = g_files[number - 1];
  if (file.mode != Mode::kTextWrite || file.file == HostFile::kNone) return;
  HostError error;
  do {
    error = SyncHostFile(file.file);
  } while (error == HostError::kInterrupted);
  if (error != HostError::kNone) RaiseRunTimeError(TransferError(file, error));
}

// No break check here: closing is also the way out of an interrupted run.
void CloseFile(FileNumber number) {
  if (number < 1 || size_t(number) > g_files.size()) return;
  OpenFile& file = g_files[number - 1];
  if (file.mode == Mode::kClosed) return;
  OpenFile closing = std::move(file);
  file = OpenFile();
  if (closing.file == HostFile::kNone) return;
  try {
    if (!closing.pending.empty()) WriteOut(closing);
  } catch (...) {
    CloseHostFile(closing.file);
    throw;
  }
  HostError error = CloseHostFile(closing.file);
  if (error != HostError::kNone && error != HostError::kInterrupted)
    RaiseRunTimeError(TransferError(closing, error));
}

void CloseAllFiles() {
  StopReadAhead();
  // Every file is closed even when one of them fails; the first failure wins.
  std::exception_ptr first;
  for (size_t i = 0; i < g_files.size(); ++i) {
    try {
      CloseFile(FileNumber(i + 1));
    } catch (...) {
      if (!first) first = std::current_exception();
      g_files[i] = OpenFile();
    }
  }
  if (first) std::rethrow_exception(first);
}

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
  if (error != HostError::kNone)
    RaiseRunTimeError(IsFolderMissing(error) || error == HostError::kIsLink
                          ? RunTimeErrorNumber::kFileNotFound
                          : RefusalError(error));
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
  if (error != HostError::kNone)
    RaiseRunTimeError(IsFolderMissing(error) || error == HostError::kIsLink
                          ? RunTimeErrorNumber::kFileNotFound
                          : RefusalError(error));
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

// A name the DOS world takes for a file, checked without raising.
bool IsValidName(const Text& name) {
  // A blank or dot at the end would be trimmed off the name.
  if (name.empty() || name.find_first_of("*?:\\") != Text::npos || name.back() == ' ' ||
      name.back() == '.')
    return false;
  for (unsigned char c : name)
    if (kRefusedInName[c]) return false;
  return true;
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
  if (error == HostError::kDiskFull) return RunTimeErrorNumber::kDiskFull;
  if (error == HostError::kNoHandles) return RunTimeErrorNumber::kTooManyFiles;
  return RefusalError(error);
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
  std::string chunk(kBufferSize, '\0');
  for (int64_t offset = 0;;) {
    BreakCheck();
    size_t got = 0;
    error = ReadHostFileAt(checked.held.file, offset, chunk.data(), chunk.size(), &got);
    if (error == HostError::kInterrupted) continue;
    if (error != HostError::kNone) RaiseRunTimeError(RefusalError(error));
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
  if (error != HostError::kNone) RaiseRunTimeError(RefusalError(error));
  std::string back(kBufferSize, '\0');
  for (int64_t offset = 0;;) {
    size_t got = 0, again = 0;
    error = ReadHostFileAt(checked.held.file, offset, chunk.data(), chunk.size(), &got);
    if (error == HostError::kNone)
      error = ReadHostFileAt(target.file, offset, back.data(), got == 0 ? 1 : got, &again);
    if (error == HostError::kInterrupted) continue;
    if (error != HostError::kNone) RaiseRunTimeError(RefusalError(error));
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
        if (!copy && error != HostError::kNone) RaiseRunTimeError(RefusalError(error));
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
