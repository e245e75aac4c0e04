// A file on a full disk, for tests: a character device like /dev/full,
// which takes no byte. The program never writes through a link, so the
// device itself stands at the name.
#pragma once

#include <string>

// Makes `path` such a device; false where no device can be made (without
// root, on a file system that takes none, or on Windows).
bool MakeFullDisk(const std::string& path);
