#include "platform/host/win32_files.h"

#include <optional>

#include "platform/host/host_folders.h"
#include "platform/host/host_paths.h"
#include "platform/host/win32_status.h"
#include "platform/host/win32_text.h"

namespace host {

Win32File* FileOf(HostFile file) {
  return reinterpret_cast<Win32File*>(file);
}

HostFile HostFileOf(HANDLE handle, DWORD type) {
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

}  // namespace host
