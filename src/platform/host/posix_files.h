// For the POSIX side only: what the file services and the name changes
// share: descriptors of the program's handles, and a new file under a
// temporary name of its own.
#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/host/host_error.h"
#include "platform/host/host_files.h"

namespace host {

int DescriptorOf(HostFile file);
// AT_FDCWD for kNone: a name is then a path.
int DescriptorOf(HostFolder folder);

// A descriptor closed however a call ends.
struct Descriptor {
  int fd = -1;
  Descriptor() = default;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor();
};

// The file `look` holds, opened with `flags` as that very file: no name is
// walked again. Its time of last access stays where the system lets the
// program keep it (the owner, or root).
int Reopen(int look, const struct stat& info, int flags);

// A new file under a name of its own (".datwacht-" and eight hex digits)
// in `folder`, made new for reading and writing.
HostError CreateTemporary(int folder, int* fd, std::string* name);

// The same file: device and inode.
bool SameFile(const struct stat& a, const struct stat& b);

}  // namespace host
