#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/full_disk.h"

bool MakeFullDisk(const std::string& path) {
  struct stat full {};
  if (stat("/dev/full", &full) != 0 || !S_ISCHR(full.st_mode)) return false;
  if (mknod(path.c_str(), S_IFCHR | 0666, full.st_rdev) != 0) return false;
  // A file system mounted without devices keeps the node but refuses it.
  int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return true;
}
