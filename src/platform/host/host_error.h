// What went wrong in a call to the host, in the program's own terms. The
// host side names the kind; one table above the host (host_error_numbers.h)
// says which run-time error it becomes, for both hosts.
#pragma once

namespace host {

enum class HostError {
  kNone,
  kNotFound,      // no such name
  kNotAFolder,    // a part of the path is no folder
  kRefused,       // no permission
  kInUse,         // another program holds it (busy, locked, running)
  kReadOnlyDisk,  // the disk is write-protected
  kDiskFull,      // no room, over a quota or a file size limit
  kNameTooLong,
  kIsLink,       // a symbolic link where none is followed
  kNoDevice,     // a socket or a device without its driver
  kNoHandles,    // no free handle, in the process or the system
  kExists,       // a new name that is taken
  kCrossDevice,  // a rename to another file system
  kInterrupted,  // a signal cut the call short; it may be made again
  kOther,
};

}  // namespace host
