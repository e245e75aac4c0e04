#include "platform/files/file_services.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <exception>
#include <string_view>
#include <vector>

#include "platform/dos_world.h"
#include "platform/files/folder_handle.h"
#include "platform/files/link_safe_write.h"
#include "platform/run_end.h"

namespace {

enum class Mode { kClosed, kTextRead, kTextWrite, kRandom };

struct OpenFile {
  Mode mode = Mode::kClosed;
  int fd = -1;  // -1 with kRandom: a missing name, read as empty
  dev_t device = 0;
  ino_t inode = 0;
  bool on_device = false;     // a character or block device, or a pipe
  bool through_link = false;  // a random file's name was a symbolic link
  std::string pending;        // lines not yet written out
  std::string input;          // bytes read ahead for ReadLine
  size_t next = 0;            // first unread byte of `input`
  bool input_ended = false;
  // A random file's length as fstat gave it at the open, which FileLength
  // asks for next: the check costs one status call per file, not two.
  bool length_known = false;
  int64_t length = 0;
};

constexpr size_t kBufferSize = 64 * 1024;
// A listed file is only ever read, and an open neither waits nor takes a
// terminal.
constexpr int kReadOnly = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
constexpr char kCtrlZ = 26;

std::vector<OpenFile> g_files;

OpenFile& FileOf(FileNumber file, Mode mode) {
  if (file < 1 || size_t(file) > g_files.size() || g_files[file - 1].mode != mode)
    RaiseRunTimeError(RunTimeErrorNumber::kBadFileNameOrNumber);
  return g_files[file - 1];
}

// `known`: what fstat gave for the file already.
FileNumber Register(OpenFile opened, const struct stat* known = nullptr) {
  struct stat info {};
  if (known) info = *known;
  if (opened.fd >= 0 && (known || fstat(opened.fd, &info) == 0)) {
    opened.device = info.st_dev;
    opened.inode = info.st_ino;
    opened.on_device = S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) || S_ISFIFO(info.st_mode);
    opened.length_known = true;
    opened.length = int64_t(info.st_size);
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

// Wine shows a file without any write permission as read-only; DOS refuses to
// write or delete it, whoever runs the program.
bool IsReadOnly(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) &&
         (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool IsRefusal(int error) {
  return error == EACCES || error == EPERM;
}

// What Linux has of another program holding a file: a running program's
// image, a busy device, a lock.
bool IsSharingConflict(int error) {
  return error == ETXTBSY || error == EBUSY || error == EAGAIN || error == EWOULDBLOCK;
}

// A refused open or deletion: 70 for a write-protected disk or a sharing
// conflict, else 75.
RunTimeErrorNumber RefusalError(int error) {
  return error == EROFS || IsSharingConflict(error) ? RunTimeErrorNumber::kPermissionDenied
                                                    : RunTimeErrorNumber::kPathFileAccessError;
}

bool IsFolderMissing(int error) {
  return error == ENOENT || error == ENOTDIR;
}

RunTimeErrorNumber TransferError(const OpenFile& file, int error) {
  if (error == ENOSPC || error == EDQUOT || error == EFBIG) return RunTimeErrorNumber::kDiskFull;
  if (IsSharingConflict(error) || error == EROFS) return RunTimeErrorNumber::kPermissionDenied;
  return file.on_device ? RunTimeErrorNumber::kDeviceIoError
                        : RunTimeErrorNumber::kPathFileAccessError;
}

void WriteOut(OpenFile& file) {
  std::string_view bytes = file.pending;
  while (!bytes.empty()) {
    ssize_t written = write(file.fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      int error = written == 0 ? ENOSPC : errno;
      file.pending.clear();
      RaiseRunTimeError(TransferError(file, error));
    }
    bytes.remove_prefix(size_t(written));
  }
  file.pending.clear();
}

// Makes sure unread input is there; false at the physical end.
bool FillInput(OpenFile& file) {
  if (file.next < file.input.size()) return true;
  if (file.input_ended) return false;
  file.input.resize(kBufferSize);
  file.next = 0;
  ssize_t got;
  do {
    got = read(file.fd, file.input.data(), kBufferSize);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    file.input.clear();
    RaiseRunTimeError(TransferError(file, errno));
  }
  file.input.resize(size_t(got));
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

bool IsJudgedFile(const struct stat& info, const FileIdentity& judged) {
  return judged.inode != 0 && S_ISREG(info.st_mode) && uint64_t(info.st_dev) == judged.device &&
         uint64_t(info.st_ino) == judged.inode;
}

// A file the program itself still has open.
void RequireNotHeldHere(const struct stat& info) {
  for (const OpenFile& file : g_files)
    if (file.mode != Mode::kClosed && file.fd >= 0 && file.device == info.st_dev &&
        file.inode == info.st_ino)
      RaiseRunTimeError(RunTimeErrorNumber::kFileAlreadyOpen);
}

// A descriptor given back however the deletion ends; with it goes the lease.
struct HeldFile {
  int fd = -1;
  ~HeldFile() {
    if (fd >= 0) close(fd);
  }
};

// Whether /proc/locks shows a lock on the file: an flock, POSIX or OFD lock,
// or a lease, of any process. The line holds "MAJ:MIN:INODE", the device in
// hex.
bool IsLockedByAnyone(const struct stat& info) {
  int fd = open("/proc/locks", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string table;
  char chunk[16384];
  ssize_t got;
  while ((got = read(fd, chunk, sizeof chunk)) > 0 || (got < 0 && errno == EINTR))
    if (got > 0) table.append(chunk, size_t(got));
  close(fd);
  char wanted[64];
  std::snprintf(wanted, sizeof wanted, " %02x:%02x:%llu ", major(info.st_dev), minor(info.st_dev),
                static_cast<unsigned long long>(info.st_ino));
  return table.find(wanted) != std::string::npos;
}

// No other program may have the file open or locked while it is deleted: a
// write lease is granted only while no one else has it open, and keeps
// others out until the descriptor is closed. Without the right to a lease
// (not the file's owner) or where the file system has none, the locks are
// all that can be seen.
void RequireNoOtherHolder(int fd, const struct stat& info) {
  if (fcntl(fd, F_SETLEASE, F_WRLCK) == 0) return;
  int error = errno;
  if (error == EAGAIN || error == EBUSY || error == EWOULDBLOCK)
    RaiseRunTimeError(RunTimeErrorNumber::kPermissionDenied);
  if (IsLockedByAnyone(info)) RaiseRunTimeError(RunTimeErrorNumber::kPermissionDenied);
}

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
void NoteUnlinked(const std::string& path, int result) {
  if (result != 0) {
    int error = errno;
    if (error != ENOENT) RaiseRunTimeError(RefusalError(error));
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
  opened.fd = open(host.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (opened.fd < 0) {
    int error = errno;
    RaiseRunTimeError(IsRefusal(error) || IsSharingConflict(error)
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
  // A link is replaced, whatever it points to.
  if ((host.is_folder || IsReadOnly(host.path)) && !IsSymbolicLink(host.path))
    RaiseRunTimeError(RunTimeErrorNumber::kPathFileAccessError);
  OpenFile opened;
  opened.mode = Mode::kTextWrite;
  WriteOpening opening = OpenToWrite(host.path, false);
  opened.fd = opening.fd;
  if (opened.fd < 0) {
    int error = errno;
    if (IsRefusal(error) || IsSharingConflict(error) || error == EROFS)
      RaiseRunTimeError(RefusalError(error));
    if (IsFolderMissing(error)) RaiseRunTimeError(RunTimeErrorNumber::kPathNotFound);
    if (error == ENAMETOOLONG) RaiseRunTimeError(RunTimeErrorNumber::kBadFileName);
    // No room for the entry, no free handle, anything else.
    RaiseRunTimeError(RunTimeErrorNumber::kTooManyFiles);
  }
  if (opening.replaced_link) NoteFileDeleted(host.path);
  if (!host.exists || opening.replaced_link) NoteFileCreated(host.path);
  return Register(std::move(opened));
}

FileNumber OpenRandom(const Text& name) {
  BreakCheck();
  RequireValidName(name);
  HostName host = ResolveFileName(name);
  OpenFile opened;
  opened.mode = Mode::kRandom;
  struct stat info {};
  if (host.exists) {
    if (host.is_folder) RaiseRunTimeError(RunTimeErrorNumber::kPathFileAccessError);
    // A device, pipe or socket is never opened, as that may wait or change
    // something: it reads as empty. Gone since it was listed: empty too.
    // What the folder showed as a regular file is opened at once, links
    // refused, saving a look per file; anything else is looked at first.
    bool look = !host.is_plain_file;
    if (host.is_plain_file) {
      opened.fd = OpenListedFile(host.path, kReadOnly | O_NOFOLLOW);
      // A link or a socket by now.
      look = opened.fd < 0 && (errno == ELOOP || errno == ENXIO);
      if (opened.fd < 0 && !look && errno != ENOENT) RaiseRunTimeError(RefusalError(errno));
    }
    if (look) {
      int looked = StatListedFile(host.path, &info, AT_SYMLINK_NOFOLLOW);
      opened.through_link = looked == 0 && S_ISLNK(info.st_mode);
      if (opened.through_link) looked = StatListedFile(host.path, &info, 0);
      if (looked != 0) {
        if (errno != ENOENT) RaiseRunTimeError(RefusalError(errno));
      } else if (S_ISREG(info.st_mode)) {
        opened.fd = OpenListedFile(host.path, kReadOnly);
        if (opened.fd < 0 && errno != ENOENT) RaiseRunTimeError(RefusalError(errno));
      }
    }
    // Swapped for something else since the look at it.
    if (opened.fd >= 0 && (fstat(opened.fd, &info) != 0 || !S_ISREG(info.st_mode))) {
      close(opened.fd);
      opened.fd = -1;
    }
  }
  const struct stat* known = opened.fd >= 0 ? &info : nullptr;
  return Register(std::move(opened), known);
}

FileIdentity IdentityOf(FileNumber number) {
  if (number < 1 || size_t(number) > g_files.size()) return {};
  const OpenFile& file = g_files[number - 1];
  if (file.mode == Mode::kClosed || file.fd < 0) return {};
  return {uint64_t(file.device), uint64_t(file.inode), file.through_link};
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
  if (file.fd < 0) return 0;
  if (file.length_known) return file.length;
  struct stat info {};
  if (fstat(file.fd, &info) != 0) RaiseRunTimeError(TransferError(file, errno));
  return int64_t(info.st_size);
}

Text ReadBlock(FileNumber number, int64_t position, size_t count) {
  BreakCheck();
  OpenFile& file = FileOf(number, Mode::kRandom);
  Text block(count, '\0');
  if (file.fd < 0 || position < 1) return block;
  size_t done = 0;
  while (done < count) {
    ssize_t got = pread(file.fd, block.data() + done, count - done, off_t(position - 1 + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) RaiseRunTimeError(TransferError(file, errno));
    if (got == 0) break;  // the rest lies past the end and stays zero
    done += size_t(got);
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

// No break check here: closing is also the way out of an interrupted run.
void CloseFile(FileNumber number) {
  if (number < 1 || size_t(number) > g_files.size()) return;
  OpenFile& file = g_files[number - 1];
  if (file.mode == Mode::kClosed) return;
  OpenFile closing = std::move(file);
  file = OpenFile();
  if (closing.fd < 0) return;
  try {
    if (!closing.pending.empty()) WriteOut(closing);
  } catch (...) {
    close(closing.fd);
    throw;
  }
  if (close(closing.fd) != 0 && errno != EINTR) RaiseRunTimeError(TransferError(closing, errno));
}

void CloseAllFiles() {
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
  struct stat info {};
  if (stat(host.path.c_str(), &info) == 0) RequireNotHeldHere(info);
  // Linux would let root, or anyone who may write the folder, delete it.
  if (IsReadOnly(host.path)) RaiseRunTimeError(RunTimeErrorNumber::kPathFileAccessError);
  NoteUnlinked(host.path, unlink(host.path.c_str()));
}

void DeleteJudgedFile(const Text& name, const FileIdentity& judged) {
  const HostName host = HostNameToDelete(name);
  // A look first: a name that is now a link, a pipe or a device is never
  // opened. A name that was a link when it was read still leads to the file
  // read, and only the link goes, as Wine deletes it.
  struct stat info {};
  int looked = StatListedFile(host.path, &info, AT_SYMLINK_NOFOLLOW);
  const bool link = looked == 0 && S_ISLNK(info.st_mode);
  if (looked == 0 && link != judged.through_link)
    RaiseRunTimeError(RunTimeErrorNumber::kFileNotFound);
  if (link) looked = StatListedFile(host.path, &info, 0);
  if (looked != 0)
    RaiseRunTimeError(IsFolderMissing(errno) ? RunTimeErrorNumber::kFileNotFound
                                             : RefusalError(errno));
  if (!IsJudgedFile(info, judged)) RaiseRunTimeError(RunTimeErrorNumber::kFileNotFound);
  RequireNotHeldHere(info);
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    RaiseRunTimeError(RunTimeErrorNumber::kPathFileAccessError);
  HeldFile held{OpenListedFile(host.path, kReadOnly | (link ? 0 : O_NOFOLLOW))};
  if (held.fd < 0) {
    // ELOOP: a link by now.
    int error = errno;
    RaiseRunTimeError(IsFolderMissing(error) || error == ELOOP ? RunTimeErrorNumber::kFileNotFound
                                                               : RefusalError(error));
  }
  if (fstat(held.fd, &info) != 0 || !IsJudgedFile(info, judged))
    RaiseRunTimeError(RunTimeErrorNumber::kFileNotFound);
  RequireNoOtherHolder(held.fd, info);
  NoteUnlinked(host.path, UnlinkListedFile(host.path));
}
