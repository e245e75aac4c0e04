// What inotify saw of watched paths: a test shows that a run opened,
// read or wrote nothing it must not.
#pragma once

#include <cstdint>
#include <string>

// Every inotify event mask seen on the watched paths.
class Watch {
 public:
  Watch();
  ~Watch();
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;
  // `path` itself, never what a link there points to.
  bool Add(const std::string& path, uint32_t mask);
  // The masks seen since the last call, or-ed together.
  uint32_t Seen();

 private:
  int fd_;
};
