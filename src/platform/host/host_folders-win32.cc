#include <cstring>
#include <vector>

#include "platform/host/host_folders.h"
#include "platform/host/host_paths.h"
#include "platform/host/win32_status.h"
#include "platform/host/win32_text.h"
// After windows.h, which it needs.
// clang-format off
#include <winioctl.h>

namespace host {

// clang-format on

struct HostFolderReading {
  HANDLE find = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAW found{};
  bool pending = false;  // `found` holds an entry not handed out yet
  std::string folder;
  std::string name;
};

namespace {

// Asks for the attributes only, which no share mode refuses: a file that
// its client holds open without sharing still shows its status.
HANDLE OpenForStatus(const std::string& path, bool follow_link) {
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow_link ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  return CreateFileW(WidePathOf(path).c_str(), FILE_READ_ATTRIBUTES, kAnyShare, nullptr,
                     OPEN_EXISTING, flags, nullptr);
}

}  // namespace

HostError StatHostPath(const std::string& path, bool follow_link, HostStatus* status) {
  HANDLE handle = OpenForStatus(path, follow_link);
  if (handle == INVALID_HANDLE_VALUE) return LastHostError();
  HostError error = StatusOfHostHandle(handle, follow_link, status);
  CloseHandle(handle);
  return error;
}

bool IsHostFolder(const std::string& path) {
  HostStatus status;
  return StatHostPath(path, true, &status) == HostError::kNone && status.kind == HostKind::kFolder;
}

bool IsHostLink(const std::string& path) {
  DWORD attributes = GetFileAttributesW(WidePathOf(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return true;
  // A Unix link under Wine: the entry, every link followed, is not the one
  // of that name in its folder, also found with every link followed.
  std::optional<std::string> entry = CanonicalHostPath(path);
  HostPathParts parts = SplitHostPath(path);
  std::optional<std::string> folder = CanonicalHostPath(std::string(parts.folder));
  if (!entry || !folder) return false;
  std::wstring a = WideOf(*entry), b = WideOf(JoinHostPath(*folder, parts.name));
  return CompareStringOrdinal(a.c_str(), int(a.size()), b.c_str(), int(b.size()), TRUE) !=
         CSTR_EQUAL;
}

HostFolderReading* StartHostFolderReading(const std::string& path, HostStatus* status) {
  HostStatus own;
  if (StatHostPath(path, true, &own) != HostError::kNone || own.kind != HostKind::kFolder)
    return nullptr;
  auto* reading = new HostFolderReading;
  reading->folder = path;
  reading->find =
      FindFirstFileExW(WidePathOf(JoinHostPath(path, "*")).c_str(), FindExInfoBasic,
                       &reading->found, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (reading->find != INVALID_HANDLE_VALUE) {
    reading->pending = true;
  } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
    // An empty drive's root has not even "." and ".."; anything else is a
    // folder that cannot be read.
    delete reading;
    return nullptr;
  }
  *status = own;
  return reading;
}

bool NextHostFolderEntry(HostFolderReading* reading, HostFolderEntry* entry) {
  if (reading->find == INVALID_HANDLE_VALUE) return false;
  for (;;) {
    if (!reading->pending && !FindNextFileW(reading->find, &reading->found)) return false;
    reading->pending = false;
    const WIN32_FIND_DATAW& found = reading->found;
    if (wcscmp(found.cFileName, L".") == 0 || wcscmp(found.cFileName, L"..") == 0) continue;
    reading->name = Utf8Of(found.cFileName);
    entry->name = reading->name;
    DWORD attributes = found.dwFileAttributes;
    bool is_link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsLinkTag(found.dwReserved0);
    entry->is_folder = is_link ? IsHostFolder(JoinHostPath(reading->folder, reading->name))
                               : (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry->is_plain_file =
        !is_link && !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
    entry->status_known = !is_link && !(attributes & FILE_ATTRIBUTE_DEVICE);
    entry->size = entry->status_known
                      ? int64_t((uint64_t(found.nFileSizeHigh) << 32) | found.nFileSizeLow)
                      : 0;
    entry->changed = entry->status_known ? HostTimeOf(found.ftLastWriteTime) : HostTime{};
    return true;
  }
}

void EndHostFolderReading(HostFolderReading* reading) {
  if (!reading) return;
  if (reading->find != INVALID_HANDLE_VALUE) FindClose(reading->find);
  delete reading;
}

bool MakeHostFolder(const std::string& path) {
  return CreateDirectoryW(WidePathOf(path).c_str(), nullptr);
}

// Without the right to make links (an administrator, or developer mode on
// Windows 10 and later) this fails; a Windows before 10 refuses the
// unprivileged flag, and is asked again without it. Wine 8 reports success
// and makes nothing, so the link is looked for afterwards.
bool MakeHostLink(const std::string& target, const std::string& link) {
  DWORD flags = IsHostFolder(target) ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0;
  std::wstring wide_target = WidePathOf(target), wide_link = WidePathOf(link);
  bool made = CreateSymbolicLinkW(wide_link.c_str(), wide_target.c_str(),
                                  flags | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) ||
              (GetLastError() == ERROR_INVALID_PARAMETER &&
               CreateSymbolicLinkW(wide_link.c_str(), wide_target.c_str(), flags));
  HostStatus status;
  return made && StatHostPath(link, false, &status) == HostError::kNone &&
         status.kind == HostKind::kLink;
}

// A symbolic link or a junction; the name it shows is the one written when
// it was made.
std::optional<std::string> ReadHostLink(const std::string& link) {
  HANDLE handle = OpenForStatus(link, false);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  std::vector<unsigned char> data(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
  DWORD size = 0;
  bool read = DeviceIoControl(handle, FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(),
                              DWORD(data.size()), &size, nullptr);
  CloseHandle(handle);
  // The reparse data: tag, length, a reserved word, then the substitute
  // and the print name's offset and length in bytes; a symbolic link has
  // four bytes of flags before its names, a junction none.
  if (!read || size < 16) return std::nullopt;
  auto word = [&](size_t at) { return uint16_t(data[at] | (data[at + 1] << 8)); };
  DWORD tag = DWORD(word(0)) | (DWORD(word(2)) << 16);
  if (!IsLinkTag(tag)) return std::nullopt;
  size_t names = tag == IO_REPARSE_TAG_SYMLINK ? 20 : 16;
  size_t substitute_at = word(8), substitute_size = word(10);
  size_t print_at = word(12), print_size = word(14);
  auto name = [&](size_t at, size_t bytes) -> std::optional<std::wstring> {
    if (names + at + bytes > size) return std::nullopt;
    std::wstring text(bytes / 2, L'\0');
    std::memcpy(text.data(), data.data() + names + at, text.size() * 2);
    return text;
  };
  std::optional<std::wstring> shown = name(print_at, print_size);
  if (!shown || shown->empty()) {
    shown = name(substitute_at, substitute_size);
    if (!shown) return std::nullopt;
    if (shown->starts_with(L"\\??\\")) shown->erase(0, 4);
  }
  return HostPathFromWide(*shown);
}

std::optional<std::string> CanonicalHostPath(const std::string& path) {
  HANDLE handle = OpenForStatus(path, true);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  std::wstring resolved(MAX_PATH, L'\0');
  for (;;) {
    DWORD size = GetFinalPathNameByHandleW(handle, resolved.data(), DWORD(resolved.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (size < resolved.size()) {
      resolved.resize(size);
      break;
    }
    resolved.resize(size);
  }
  CloseHandle(handle);
  if (resolved.empty()) return std::nullopt;
  // The name comes in its long form; the program's own paths have none.
  return HostPathFromWide(resolved);
}

int64_t HostFreeBytes(const std::string& folder) {
  ULARGE_INTEGER available{};
  if (!GetDiskFreeSpaceExW(WidePathOf(folder).c_str(), &available, nullptr, nullptr)) return 0;
  return int64_t(available.QuadPart);
}

}  // namespace host
