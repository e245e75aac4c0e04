// Opening a host file for writing without ever writing through a symbolic
// link: a stranger's link named like the log or the work file would
// otherwise have the program overwrite whatever it points to.
#pragma once

#include <string>

struct WriteOpening {
  int fd = -1;  // -1: the open failed, errno says why
  // A link stood at the path: it is gone and a new, empty file stands in
  // its place.
  bool replaced_link = false;
};

// Opens `path` for writing: a regular file is emptied, or with `append`
// written at its end; a missing one is made. A symbolic link at the end of
// the path (to a file, to a folder, or to nothing) is removed and a new
// file made in its place; what it points to is never opened.
WriteOpening OpenToWrite(const std::string& path, bool append);

// True when `path` itself, not what it points to, is a symbolic link.
bool IsSymbolicLink(const std::string& path);
