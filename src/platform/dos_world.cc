// Placeholder world until the drive map lands: names resolve against the
// host's current directory.
#include "platform/dos_world.h"

#include <sys/stat.h>

#include "common/cp850.h"
#include "platform/run_end.h"

void StartDosWorld() {}

HostName ResolveFileName(const Text& name) {
  std::string path;
  for (char c : name) path += c == '\\' ? '/' : c;
  path = cp850::ToUtf8(path);
  HostName host;
  host.path = path;
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) {
    host.exists = true;
    host.is_folder = S_ISDIR(info.st_mode);
  }
  return host;
}

void NoteFileCreated(const std::string&) {}
void NoteFileDeleted(const std::string&) {}
