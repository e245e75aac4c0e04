#include <cstdio>
#include <cstring>
#include <string>

#include "platform/host/host_names.h"
#include "platform/host/host_paths.h"
#include "platform/host/win32_files.h"
#include "platform/host/win32_status.h"
#include "platform/host/win32_text.h"

namespace host {

namespace {

// Windows 10's disposition that takes the name away at once, spelt out as
// the cross headers offer it only to builds for Windows 10 alone.
constexpr auto kFileDispositionInfoEx = FILE_INFO_BY_HANDLE_CLASS(21);
constexpr DWORD kDispositionDelete = 0x1;
constexpr DWORD kDispositionPosixSemantics = 0x2;
struct DispositionEx {
  DWORD flags;
};

}  // namespace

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

HostError CreateHostFile(HostFolder folder, const char* name, HostFile* file) {
  HANDLE handle =
      CreateFileW(WidePathOf(PathOf(folder, name)).c_str(), GENERIC_READ | GENERIC_WRITE,
                  FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastHostError();
  *file = HostFileOf(handle, FILE_TYPE_DISK);
  return HostError::kNone;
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
// The deletion is made with the handle's close: at once.
void CloseDeletedHostFile(HostFile file) {
  CloseHostFile(file);
}

void EndHostDeletions() {}

// As DeleteHostName, a name whose file lies elsewhere under Wine is left.
HostError MoveHostName(HostFolder from, const char* name, HostFolder to, const char* to_name) {
  std::string path = PathOf(from, name);
  HostStatus status;
  bool known_link =
      StatHostPath(path, false, &status) == HostError::kNone && status.kind == HostKind::kLink;
  if (!known_link && LeadsElsewhere(path)) return HostError::kIsLink;
  // Without MOVEFILE_COPY_ALLOWED another volume gives ERROR_NOT_SAME_DEVICE,
  // and without MOVEFILE_REPLACE_EXISTING nothing is replaced.
  if (MoveFileExW(WidePathOf(path).c_str(), WidePathOf(PathOf(to, to_name)).c_str(), 0))
    return HostError::kNone;
  return LastHostError();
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

}  // namespace host
