#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "platform/host/host_files.h"
#include "platform/host/host_paths.h"
#include "platform/host/win32_files.h"
#include "platform/host/win32_status.h"
#include "platform/host/win32_text.h"

namespace host {

namespace {

// Someone may put a new link at the name between the removal and the
// creation; the open is tried again a few times, then refused.
constexpr int kWriteAttempts = 8;

}  // namespace

HostFolder OpenHostFolder(const std::string& path) {
  if (!IsHostFolder(path)) return HostFolder::kNone;
  return HostFolder(reinterpret_cast<intptr_t>(new std::string(path)));
}

void CloseHostFolder(HostFolder folder) {
  if (folder != HostFolder::kNone) delete FolderPathOf(folder);
}

HostError StatusOfHostFolder(HostFolder folder, HostStatus* status) {
  if (folder == HostFolder::kNone) return HostError::kNotFound;
  return StatHostPath(*FolderPathOf(folder), true, status);
}

// Others may read, write and delete while the program reads: a state file
// is only looked at. A client that shares nothing still keeps it out.
HostError OpenHostFileToRead(HostFolder folder, const char* name, HostReadOpen how, HostFile* file,
                             HostStatus*) {
  *file = HostFile::kNone;
  std::string path = PathOf(folder, name);
  // The program's own work file is read back by name; not from elsewhere.
  if (how == HostReadOpen::kPlain && LeadsElsewhere(path)) return HostError::kIsLink;
  bool no_link = how == HostReadOpen::kNoWaitNoLink;
  // A link is opened as itself and recognised from the handle, which saves
  // a look at the name before each open.
  DWORD flags = FILE_ATTRIBUTE_NORMAL | (no_link ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  HANDLE handle = CreateFileW(WidePathOf(path).c_str(), GENERIC_READ, kAnyShare, nullptr,
                              OPEN_EXISTING, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    HostError error = LastHostError();
    // A link to a folder cannot be opened as a file at all.
    HostStatus status;
    if (no_link && error != HostError::kNotFound &&
        StatHostPath(path, false, &status) == HostError::kNone && status.kind == HostKind::kLink)
      return HostError::kIsLink;
    return error;
  }
  if (no_link && IsOpenLink(handle)) {
    CloseHandle(handle);
    return HostError::kIsLink;
  }
  // A device or a pipe behind the name is never read by a look.
  DWORD type = GetFileType(handle);
  if (how != HostReadOpen::kPlain && type != FILE_TYPE_DISK) {
    CloseHandle(handle);
    return HostError::kNoDevice;
  }
  *file = HostFileOf(handle, type);
  return HostError::kNone;
}

HostError OpenHostFileToWrite(HostFolder folder, const char* name, bool append, HostFile* file,
                              bool* replaced_link) {
  const std::string path = PathOf(folder, name);
  *file = HostFile::kNone;
  *replaced_link = false;
  std::wstring wide = WidePathOf(path);
  // Readers may look while the log is written; nobody else writes it.
  DWORD access = append ? FILE_APPEND_DATA | SYNCHRONIZE : GENERIC_WRITE;
  for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
    HostStatus status;
    HostError looked = StatHostPath(path, false, &status);
    bool link = looked == HostError::kNone && status.kind == HostKind::kLink;
    if (link) {
      if (HostError removed = RemoveLink(path); removed != HostError::kNone) return removed;
      *replaced_link = true;
    } else if (looked == HostError::kNone && LeadsElsewhere(path)) {
      return HostError::kIsLink;
    } else if (looked == HostError::kNone && HasOtherNames(path)) {
      // Never emptied or written through one of its names: this name goes,
      // and a new file takes it.
      if (!DeleteFileW(wide.c_str())) return LastHostError();
      *replaced_link = true;
      link = true;
    }
    DWORD disposition = link ? CREATE_NEW : append ? OPEN_ALWAYS : CREATE_ALWAYS;
    HANDLE handle = CreateFileW(wide.c_str(), access, FILE_SHARE_READ, nullptr, disposition,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      HostError error = LastHostError();
      if (link && error == HostError::kExists) continue;
      return error;
    }
    // A link put there since the look: it is not written through.
    if (StatusOfHostHandle(handle, false, &status) == HostError::kNone &&
        status.kind == HostKind::kLink) {
      CloseHandle(handle);
      continue;
    }
    *file = HostFileOf(handle);
    return HostError::kNone;
  }
  return HostError::kRefused;
}

HostError ReadHostFile(HostFile file, char* bytes, size_t count, size_t* got) {
  Win32File& open = *FileOf(file);
  *got = 0;
  if (!PointTo(open, open.next)) return LastHostError();
  DWORD read = 0;
  DWORD wanted = count > MAXDWORD ? MAXDWORD : DWORD(count);
  bool done = ReadFile(open.handle, bytes, wanted, &read, nullptr);
  *got = read;
  open.next += read;
  open.pointer = open.next;
  // A pipe whose writer has gone has come to its end.
  if (!done && GetLastError() == ERROR_BROKEN_PIPE) return HostError::kNone;
  return done ? HostError::kNone : LastHostError();
}

// A plain read from the pointer: one that names its offset moves the
// pointer all the same, and under Wine costs a call to its server.
HostError ReadHostFileAt(HostFile file, int64_t offset, char* bytes, size_t count, size_t* got) {
  Win32File& open = *FileOf(file);
  *got = 0;
  if (!PointTo(open, offset)) return LastHostError();
  DWORD read = 0;
  DWORD wanted = count > MAXDWORD ? MAXDWORD : DWORD(count);
  bool done = ReadFile(open.handle, bytes, wanted, &read, nullptr);
  *got = read;
  open.pointer = offset + read;
  return done ? HostError::kNone : LastHostError();
}

HostError WriteHostFile(HostFile file, std::string_view bytes, size_t* written) {
  Win32File& open = *FileOf(file);
  *written = 0;
  if (!PointTo(open, open.next)) return LastHostError();
  DWORD wrote = 0;
  DWORD wanted = bytes.size() > MAXDWORD ? MAXDWORD : DWORD(bytes.size());
  bool done = WriteFile(open.handle, bytes.data(), wanted, &wrote, nullptr);
  *written = wrote;
  open.next += wrote;
  open.pointer = open.next;
  return done ? HostError::kNone : LastHostError();
}

// A console or a pipe has no disk to wait for.
HostError SyncHostFile(HostFile file) {
  const Win32File& open = *FileOf(file);
  if (FlushFileBuffers(open.handle) || GetLastError() == ERROR_INVALID_HANDLE)
    return HostError::kNone;
  return LastHostError();
}

HostError CloseHostFile(HostFile file) {
  Win32File* open = FileOf(file);
  if (open->guard != INVALID_HANDLE_VALUE) CloseHandle(open->guard);
  bool closed = CloseHandle(open->handle);
  HostError error = closed ? HostError::kNone : LastHostError();
  delete open;
  return error;
}

HostError StatusOfHostFile(HostFile file, HostStatus* status) {
  const Win32File& open = *FileOf(file);
  return StatusOfHostHandle(open.handle, true, status, open.type);
}

HostError StatHostName(HostFolder folder, const char* name, bool follow_link, HostStatus* status) {
  return StatHostPath(PathOf(folder, name), follow_link, status);
}

HostError WriteHostFileAt(HostFile file, int64_t offset, std::string_view bytes, size_t* written) {
  Win32File& open = *FileOf(file);
  *written = 0;
  if (!PointTo(open, offset)) return LastHostError();
  DWORD wrote = 0;
  DWORD wanted = bytes.size() > MAXDWORD ? MAXDWORD : DWORD(bytes.size());
  bool done = WriteFile(open.handle, bytes.data(), wanted, &wrote, nullptr);
  *written = wrote;
  open.pointer = offset + wrote;
  return done ? HostError::kNone : LastHostError();
}

HostError SetHostFileSize(HostFile file, int64_t size) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = size;
  if (SetFileInformationByHandle(FileOf(file)->handle, FileEndOfFileInfo, &end, sizeof end))
    return HostError::kNone;
  return LastHostError();
}

HostError SetHostFilePosition(HostFile file, int64_t offset) {
  FileOf(file)->next = offset;
  return HostError::kNone;
}

HostError NextHostFileData(HostFile file, int64_t offset, int64_t* start, int64_t* end) {
  HostStatus status;
  if (HostError error = StatusOfHostFile(file, &status); error != HostError::kNone) return error;
  *start = offset < status.size ? offset : status.size;
  *end = status.size;
  return HostError::kNone;
}

// A second handle that wants to delete and shares only reading and
// deleting: Windows refuses it while another program has the file open
// for writing or deleting, or open without letting it be deleted, as a
// download client holds its file. Granted, it keeps new writers out until
// the file is closed.
bool HostFileHeldElsewhere(HostFile file) {
  Win32File* open = FileOf(file);
  if (open->guard != INVALID_HANDLE_VALUE) return false;
  HANDLE guard = ReOpenFile(open->handle, DELETE | FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_DELETE, 0);
  if (guard == INVALID_HANDLE_VALUE) return LastHostError() == HostError::kInUse;
  open->guard = guard;
  return false;
}

}  // namespace host
