#include "support/guarded_world.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

bool Inside(const std::string& path, const std::string& folder) {
  return path == folder || path.starts_with(folder + "/");
}

}  // namespace

GuardedWorld::GuardedWorld() {
  std::string pattern = (fs::temp_directory_path() / "datwacht-guard-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  parent_ = fs::canonical(pattern).string();
  TempWorld::WriteFile(parent_ + "/sentinel/keep.txt", "keep");
  TempWorld::MakeFolder(parent_ + "/TMP");
  TempWorld::MakeFolder(parent_ + "/ETC");

  // TempWorld makes its folder where the temporary folder is.
  const char* saved = getenv("TMPDIR");
  std::string saved_tmpdir = saved ? saved : "";
  setenv("TMPDIR", parent_.c_str(), 1);
  try {
    world_ = std::make_unique<TempWorld>();
  } catch (...) {
    saved ? setenv("TMPDIR", saved_tmpdir.c_str(), 1) : unsetenv("TMPDIR");
    throw;
  }
  saved ? setenv("TMPDIR", saved_tmpdir.c_str(), 1) : unsetenv("TMPDIR");
  before_ = Take();
}

GuardedWorld::~GuardedWorld() {
  world_.reset();
  std::error_code ignored;
  fs::remove_all(parent_, ignored);
}

HostSnapshot GuardedWorld::Take() const {
  return SnapshotTree(parent_, {world_->DriveC(), world_->DriveE()});
}

void GuardedWorld::Settle() {
  before_ = Take();
}

std::vector<std::string> GuardedWorld::ChangesOutsideDrives() const {
  const std::string devices = world_->Prefix() + "/dosdevices";
  // The drive folders and the link folder change with their entries.
  HostSnapshot before = before_;
  HostSnapshot after = Take();
  for (const std::string& path : {world_->DriveC(), world_->DriveE(), devices}) {
    if (after.count(path) && before.count(path)) after[path] = before.at(path);
  }
  std::vector<std::string> changes;
  for (const std::string& change : SnapshotChanges(before, after)) {
    const std::string path = change.substr(change.find(' ') + 1);
    if (change.starts_with("created ") && fs::path(path).parent_path() == devices) {
      char* target = realpath(path.c_str(), nullptr);
      std::string resolved = target ? target : "";
      free(target);
      if (Inside(resolved, world_->DriveC()) || Inside(resolved, world_->DriveE())) continue;
      changes.push_back(change + " -> " + resolved);
      continue;
    }
    changes.push_back(change);
  }
  return changes;
}
