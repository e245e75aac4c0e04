#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "support/temp_world.h"

namespace fs = std::filesystem;

namespace {

// A file Windows shows as read-only cannot be deleted until it may be
// written again.
void RemoveWritable(const fs::path& folder, bool keep_folder) {
  std::error_code ignored;
  for (auto it = fs::recursive_directory_iterator(folder, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored))
    fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ignored);
  if (!keep_folder) {
    fs::remove_all(folder, ignored);
    return;
  }
  for (const auto& entry : fs::directory_iterator(folder, ignored))
    fs::remove_all(entry.path(), ignored);
}

}  // namespace

// The world's drives are no letters of the system: the DOS world is given
// them as its map (support/temp_dos_world.h), and nothing of the machine's
// own C: is touched.
TempWorld::TempWorld() {
  std::random_device seed;
  std::mt19937 random(seed());
  fs::path folder;
  for (int attempt = 0;; ++attempt) {
    folder = fs::temp_directory_path() / ("datwacht-test-" + std::to_string(random()));
    if (fs::create_directory(folder)) break;
    if (attempt == 100) throw std::runtime_error("no free test folder");
  }
  saved_cwd_ = fs::current_path().generic_string();
  fs::current_path(folder);
  // As the host gives its current directory, so that host paths compare.
  root_ = fs::current_path().generic_string();
  MakeFolder(DriveC() + "/START");
  MakeFolder(DriveE());
  fs::current_path(DriveC() + "/START");
}

TempWorld::~TempWorld() {
  std::error_code ignored;
  fs::current_path(saved_cwd_, ignored);
  RemoveWritable(root_, false);
}

void TempWorld::EmptyFolder(const std::string& path) {
  RemoveWritable(path, true);
}

void TempWorld::Remove(const std::string& path) {
  RemoveWritable(path, false);
}

void TempWorld::EmptyDrives() {
  for (const std::string& drive : {DriveC(), DriveE()}) RemoveWritable(drive, true);
  MakeFolder(DriveC() + "/START");
}

void TempWorld::WriteFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string TempWorld::ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void TempWorld::MakeFolder(const std::string& path) {
  fs::create_directories(path);
}
