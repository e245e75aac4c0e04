// Entries of a test's world that are no regular files, made the way a
// stranger would make them.
#pragma once

#include <string>

// A Unix socket bound at `path`, whose name stays after its close; false
// when it cannot be had here.
bool MakeSocket(const std::string& path);

// A folder of its own file system, a tmpfs of `size` ("4m") mounted while
// it lives (root only; `mounted` says whether it could be).
class MountedFolder {
 public:
  MountedFolder(const std::string& path, const std::string& size);
  ~MountedFolder();
  MountedFolder(const MountedFolder&) = delete;
  MountedFolder& operator=(const MountedFolder&) = delete;
  bool mounted() const { return mounted_; }

 private:
  std::string path_;
  bool mounted_ = false;
};
