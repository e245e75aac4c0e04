/*
 * Makes a socket's name and a mounted tmpfs, and reports by a bool whether each could be had.
 */
#include "support/special_files.h"

#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "support/temp_world.h"

bool MakeSocket(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path must be shorter than sun_path, so that a zero byte of the cleared address still ends
  // it.
  if (fd < 0 || path.size() >= sizeof address.sun_path) {
    if (fd >= 0) close(fd);
    return false;
  }
  path.copy(address.sun_path, path.size());
  bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);  // the socket's name stays
  return bound;
}

MountedFolder::MountedFolder(const std::string& path, const std::string& size) : path_(path) {
  TempWorld::MakeFolder(path);
  mounted_ = mount("tmpfs", path.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
}

MountedFolder::~MountedFolder() {
  // MNT_DETACH takes the mount out of the tree even while something still uses it.
  if (mounted_) umount2(path_.c_str(), MNT_DETACH);
}
