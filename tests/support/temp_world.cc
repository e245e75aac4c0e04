/*
 * File checks and permissions written once with the standard library.
 */
#include "support/temp_world.h"

#include <filesystem>

namespace fs = std::filesystem;

bool TempWorld::Exists(const std::string& path) {
  std::error_code error;
  // The link itself counts, so a dangling one exists.
  return fs::exists(fs::symlink_status(path, error));
}

void TempWorld::ReadOnly(const std::string& path) {
  using fs::perms;
  fs::permissions(path, perms::owner_read | perms::group_read | perms::others_read);
}
