#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "platform/host/host_files.h"
#include "platform/host/host_paths.h"
#include "platform/host/win32_status.h"
#include "platform/host/win32_text.h"

// A HostFile stands for one of these, a HostFolder for the folder's path:
// Win32 reaches a file by its full path anyway, and a path costs no handle.
namespace {

struct Win32File {
  HANDLE handle = INVALID_HANDLE_VALUE;
  // Taken by HostFileHeldElsewhere: shares no writing, so no other program
  // can start writing the file until it is closed.
  HANDLE guard = INVALID_HANDLE_VALUE;
  // Known from the open, so that a status needs no call to ask for it.
  DWORD type = FILE_TYPE_UNKNOWN;
  // Where the next plain read or write goes, and where the system's file
  // pointer stands: a read at an offset moves only the pointer, and the
  // pointer is set only when it stands elsewhere than wanted.
  int64_t next = 0;
  int64_t pointer = 0;
};

Win32File* FileOf(HostFile file) {
  return reinterpret_cast<Win32File*>(file);
}

HostFile HostFileOf(HANDLE handle, DWORD type = FILE_TYPE_UNKNOWN) {
  auto* file = new Win32File;
  file->handle = handle;
  file->type = type;
  return HostFile(reinterpret_cast<intptr_t>(file));
}

// Puts the system's pointer at `offset` unless it stands there already.
bool PointTo(Win32File& file, int64_t offset) {
  if (file.pointer == offset) return true;
  LARGE_INTEGER at{};
  at.QuadPart = offset;
  if (!SetFilePointerEx(file.handle, at, nullptr, FILE_BEGIN)) return false;
  file.pointer = offset;
  return true;
}

// A symbolic link or a junction at a name opened as a reparse point itself.
bool IsOpenLink(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  return GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
         (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsLinkTag(tag.ReparseTag);
}

const std::string* FolderPathOf(HostFolder folder) {
  return reinterpret_cast<const std::string*>(folder);
}

std::string PathOf(HostFolder folder, const char* name) {
  if (folder == HostFolder::kNone) return name;
  return JoinHostPath(*FolderPathOf(folder), name);
}

// Windows 10's disposition that takes the name away at once, spelt out as
// the cross headers offer it only to builds for Windows 10 alone.
constexpr auto kFileDispositionInfoEx = FILE_INFO_BY_HANDLE_CLASS(21);
constexpr DWORD kDispositionDelete = 0x1;
constexpr DWORD kDispositionPosixSemantics = 0x2;
struct DispositionEx {
  DWORD flags;
};

// Someone may put a new link at the name between the removal and the
// creation; the open is tried again a few times, then refused.
constexpr int kWriteAttempts = 8;

// Wine 8 shows a Unix symbolic link as the file it points to, no reparse
// point, and deleting or emptying the name deletes or empties that file.
// Such a name's file, every link followed, lies in another folder, under
// another name or on no drive: nothing is written or deleted through it.
bool LeadsElsewhere(const std::string& path) {
  std::optional<std::string> file = CanonicalHostPath(path);
  // A file that is there but has no name on any drive lies outside them.
  HostStatus status;
  if (!file) return StatHostPath(path, true, &status) == HostError::kNone;
  HostPathParts parts = SplitHostPath(path);
  std::optional<std::string> folder = CanonicalHostPath(std::string(parts.folder));
  if (!folder) return false;
  auto same_path = [&](std::string_view name) {
    std::wstring a = WideOf(*file), b = WideOf(JoinHostPath(*folder, name));
    return CompareStringOrdinal(a.c_str(), int(a.size()), b.c_str(), int(b.size()), TRUE) ==
           CSTR_EQUAL;
  };
  if (same_path(parts.name)) return false;
  // Wine gives the path of a name that ends in blanks or dots without
  // them. Such a name is its file's own unless the shorter name is another
  // way to the same file.
  std::string_view shorter = parts.name;
  while (!shorter.empty() && (shorter.back() == ' ' || shorter.back() == '.'))
    shorter.remove_suffix(1);
  if (shorter.empty() || shorter.size() == parts.name.size() || !same_path(shorter)) return true;
  HostStatus other;
  if (StatHostPath(JoinHostPath(std::string(parts.folder), shorter), true, &other) !=
      HostError::kNone)
    return false;
  if (StatHostPath(path, true, &status) != HostError::kNone) return true;
  return status.device == other.device && status.inode == other.inode;
}

// A file that has a second name, a hard link.
bool HasOtherNames(const std::string& path) {
  HANDLE handle = CreateFileW(WidePathOf(path).c_str(), FILE_READ_ATTRIBUTES, kAnyShare, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool more = GetFileInformationByHandle(handle, &info) && info.nNumberOfLinks > 1;
  CloseHandle(handle);
  return more;
}

HostError RemoveLink(const std::string& path) {
  std::wstring wide = WidePathOf(path);
  // A link to a folder is removed as a folder, whatever it points to.
  DWORD attributes = GetFileAttributesW(wide.c_str());
  bool folder_link =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  bool removed = folder_link ? RemoveDirectoryW(wide.c_str()) : DeleteFileW(wide.c_str());
  if (removed || GetLastError() == ERROR_FILE_NOT_FOUND) return HostError::kNone;
  return LastHostError();
}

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

// DeleteFileW takes a link that Windows knows as one itself, never what it
// points to.
HostError DeleteHostName(HostFolder folder, const char* name) {
  std::string path = PathOf(folder, name);
  HostStatus status;
  bool known_link =
      StatHostPath(path, false, &status) == HostError::kNone && status.kind == HostKind::kLink;
  if (!known_link && LeadsElsewhere(path)) return HostError::kIsLink;
  if (DeleteFileW(WidePathOf(path).c_str())) return HostError::kNone;
  return LastHostError();
}

// As DeleteHostName, a name whose file lies elsewhere under Wine is left.
HostError RenameHostName(HostFolder folder, const char* name, const std::string& to) {
  std::string path = PathOf(folder, name);
  HostStatus status;
  bool known_link =
      StatHostPath(path, false, &status) == HostError::kNone && status.kind == HostKind::kLink;
  if (!known_link && LeadsElsewhere(path)) return HostError::kIsLink;
  // Without MOVEFILE_COPY_ALLOWED another volume gives ERROR_NOT_SAME_DEVICE,
  // and without MOVEFILE_REPLACE_EXISTING nothing is replaced.
  if (MoveFileExW(WidePathOf(path).c_str(), WidePathOf(to).c_str(), 0)) return HostError::kNone;
  return LastHostError();
}

HostError CreateHostFile(const std::string& path, HostFile* file) {
  HANDLE handle = CreateFileW(WidePathOf(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastHostError();
  *file = HostFileOf(handle, FILE_TYPE_DISK);
  return HostError::kNone;
}

HostError CreateHostFile(HostFolder folder, const char* name, HostFile* file) {
  return CreateHostFile(PathOf(folder, name), file);
}

// A link at the new name, a Unix one under Wine too, goes as a name: the
// rename takes the entry, not what it points to.
HostError ReplaceHostName(HostFolder folder, const char* name, const char* new_name) {
  if (MoveFileExW(WidePathOf(PathOf(folder, name)).c_str(),
                  WidePathOf(PathOf(folder, new_name)).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return HostError::kNone;
  return LastHostError();
}

HostError DeleteHostFile(HostFolder folder, const char* name, HostFile file, bool link) {
  std::string path = PathOf(folder, name);
  HANDLE target = INVALID_HANDLE_VALUE;
  bool own = false;
  if (link) {
    // The handle on the file has followed the link; the link is opened as
    // itself, and only when it still is one.
    target = CreateFileW(WidePathOf(path).c_str(), DELETE | FILE_READ_ATTRIBUTES, kAnyShare,
                         nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (target == INVALID_HANDLE_VALUE) return LastHostError();
    own = true;
    if (!IsOpenLink(target)) {
      CloseHandle(target);
      return HostError::kNotFound;
    }
  } else {
    if (LeadsElsewhere(path)) return HostError::kIsLink;
    Win32File* open = FileOf(file);
    target = open->guard;
    if (target == INVALID_HANDLE_VALUE) {
      target = ReOpenFile(open->handle, DELETE | FILE_READ_ATTRIBUTES,
                          FILE_SHARE_READ | FILE_SHARE_DELETE, 0);
      if (target == INVALID_HANDLE_VALUE) return LastHostError();
      own = true;
    }
  }
  // The name goes at once where the system can do that, else when the last
  // handle on the file is closed, which for the program is right after.
  DispositionEx at_once{kDispositionDelete | kDispositionPosixSemantics};
  bool deleted =
      SetFileInformationByHandle(target, kFileDispositionInfoEx, &at_once, sizeof at_once);
  if (!deleted) {
    FILE_DISPOSITION_INFO on_close{};
    on_close.DeleteFile = TRUE;
    deleted = SetFileInformationByHandle(target, FileDispositionInfo, &on_close, sizeof on_close);
  }
  HostError error = deleted ? HostError::kNone : LastHostError();
  if (own) CloseHandle(target);
  return error;
}

// The file goes by its own handle: nothing is kept for a folder.
void EndHostDeletions() {}

HostError MoveHostName(HostFolder from, const char* name, HostFolder to, const char* to_name) {
  return RenameHostName(from, name, PathOf(to, to_name));
}

// Win32 has no file without a name: the copy stands under a temporary one,
// made new, until it is renamed by its handle.
HostError CreateNamelessHostFile(HostFolder folder, HostNewFile* made) {
  static unsigned next = GetCurrentProcessId() * 7919u;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, ".datwacht-%08x", ++next);
    const std::string path = PathOf(folder, name);
    HANDLE handle = CreateFileW(WidePathOf(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                FILE_SHARE_READ, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      HostError error = LastHostError();
      if (error == HostError::kExists) continue;
      return error;
    }
    made->file = HostFileOf(handle, FILE_TYPE_DISK);
    made->temporary = name;
    return HostError::kNone;
  }
  return HostError::kExists;
}

HostError NameHostFile(HostFolder folder, HostNewFile& made, const char* name) {
  // The rename by handle takes the system's own form of a path, "\??\E:\..."
  // or "\??\UNC\server\...".
  std::wstring to = WidePathOf(PathOf(folder, name));
  if (to.starts_with(L"\\\\?\\")) to.erase(0, 4);
  if (to.starts_with(L"\\\\"))
    to = L"\\??\\UNC\\" + to.substr(2);
  else
    to = L"\\??\\" + to;
  std::string room(sizeof(FILE_RENAME_INFO) + to.size() * sizeof(wchar_t), '\0');
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(room.data());
  rename->ReplaceIfExists = FALSE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = DWORD(to.size() * sizeof(wchar_t));
  std::memcpy(rename->FileName, to.data(), to.size() * sizeof(wchar_t));
  if (!SetFileInformationByHandle(FileOf(made.file)->handle, FileRenameInfo, rename,
                                  DWORD(room.size())))
    return LastHostError();
  // Named now: it stays when the handle goes.
  made.temporary.clear();
  return HostError::kNone;
}

void DiscardHostFile(HostFolder, HostNewFile& made) {
  if (made.file == HostFile::kNone) return;
  if (made.temporary.empty()) {
    CloseHostFile(made.file);
    made = HostNewFile{};
    return;
  }
  FILE_DISPOSITION_INFO on_close{};
  on_close.DeleteFile = TRUE;
  SetFileInformationByHandle(FileOf(made.file)->handle, FileDispositionInfo, &on_close,
                             sizeof on_close);
  CloseHostFile(made.file);
  made = HostNewFile{};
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
bool HostFileHeldElsewhere(HostFile file, const HostStatus&) {
  Win32File* open = FileOf(file);
  if (open->guard != INVALID_HANDLE_VALUE) return false;
  HANDLE guard = ReOpenFile(open->handle, DELETE | FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_DELETE, 0);
  if (guard == INVALID_HANDLE_VALUE) return LastHostError() == HostError::kInUse;
  open->guard = guard;
  return false;
}
