#include "support/full_disk.h"

// Windows has no device that takes no byte and can stand at a name.
bool MakeFullDisk(const std::string&) {
  return false;
}
