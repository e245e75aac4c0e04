// The names in a host folder, read with the system call itself instead of a
// folder stream: the fuzzers empty and check their worlds with every input,
// and a stream costs a buffer of 32 KiB each time.
#pragma once

#include <dirent.h>

#include <string_view>

// Calls `each(name, type)` for every entry of the open folder but "." and
// "..", `type` being the entry's DT_ kind (DT_UNKNOWN where the file
// system does not tell). False when the folder cannot be read.
template <typename Each>
bool ForEachName(int folder, Each each) {
  alignas(dirent64) char buffer[8192];
  for (;;) {
    const ssize_t got = getdents64(folder, buffer, sizeof buffer);
    if (got < 0) return false;
    if (got == 0) return true;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      at += entry->d_reclen;
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") each(name, entry->d_type);
    }
  }
}
