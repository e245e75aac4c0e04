/*
 * Sorts Win32 error codes into the same HostError kinds as the POSIX side, often several codes to
 * one kind, with kOther for the rest.
 */
#include "platform/host/win32_error.h"

namespace host {

HostError HostErrorOf(DWORD error) {
  switch (error) {
    case ERROR_SUCCESS:
      return HostError::kNone;
    // A missing folder on the way is "not found" too, as on POSIX.
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return HostError::kNotFound;
    case ERROR_DIRECTORY:
      return HostError::kNotAFolder;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_INVALID_ACCESS:
      return HostError::kRefused;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_BUSY:
    // A deleted file keeps its name until its last handle is closed; until then an open can fail
    // with this code.
    case ERROR_DELETE_PENDING:
    case ERROR_USER_MAPPED_FILE:
      return HostError::kInUse;
    case ERROR_WRITE_PROTECT:
      return HostError::kReadOnlyDisk;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case 1295:  // a disk quota exceeded; mingw's headers have no name for it
    case ERROR_FILE_TOO_LARGE:
      return HostError::kDiskFull;
    case ERROR_FILENAME_EXCED_RANGE:
    // Despite its name, the system's text for this code is that the file name is too long.
    case ERROR_BUFFER_OVERFLOW:
      return HostError::kNameTooLong;
    case ERROR_CANT_RESOLVE_FILENAME:
    case ERROR_CANT_ACCESS_FILE:
      return HostError::kIsLink;
    case ERROR_NOT_READY:
    case ERROR_BAD_UNIT:
    case ERROR_DEV_NOT_EXIST:
      return HostError::kNoDevice;
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_NO_SYSTEM_RESOURCES:
      return HostError::kNoHandles;
    case ERROR_NOT_SAME_DEVICE:
      return HostError::kCrossDevice;
    case ERROR_FILE_EXISTS:
    // CreateFileW reports a taken name with the code above, CreateDirectoryW with this one.
    case ERROR_ALREADY_EXISTS:
      return HostError::kExists;
    default:
      return HostError::kOther;
  }
}

// Only meaningful right after a failure: a CreateFileW that succeeds with CREATE_ALWAYS over an
// existing file sets ERROR_ALREADY_EXISTS, which would become kExists here.
HostError LastHostError() {
  return HostErrorOf(GetLastError());
}

}  // namespace host
