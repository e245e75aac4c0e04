/*
 * Turns an open handle into a HostStatus, from its type alone for character devices and pipes,
 * else from the attributes, identity, size and write time Windows reports; the caller's status is
 * written only on success.
 */
#include "platform/host/win32_status.h"

#include "platform/host/win32_text.h"

namespace host {

bool IsLinkTag(DWORD tag) {
  return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT;
}

HostError StatusOfHostHandle(HANDLE handle, bool follow_link, HostStatus* status, DWORD type) {
  if (type == FILE_TYPE_UNKNOWN) type = GetFileType(handle);
  if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) {
    *status = HostStatus{};
    status->kind = HostKind::kDevice;
    return HostError::kNone;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return LastHostError();
  HostStatus result;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
    result.kind = HostKind::kFolder;
  else
    result.kind = HostKind::kFile;
  // A failed tag query or a tag other than the two link tags is no error: the kind stays folder or
  // file.
  if (!follow_link && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
        IsLinkTag(tag.ReparseTag))
      result.kind = HostKind::kLink;
  }
  result.device = info.dwVolumeSerialNumber;
  // Widened before the shift, since shifting a 32-bit DWORD by 32 is undefined; high 1 and low 2
  // give 0x100000002.
  result.inode = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  result.size = int64_t((uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  result.changed = HostTimeOf(info.ftLastWriteTime);
  result.read_only = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  *status = result;
  return HostError::kNone;
}

}  // namespace host
