#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "support/child_process.h"
#include "support/temp_world.h"
#include "support/wine_mode.h"

namespace fs = std::filesystem;

TempWorld::TempWorld() {
  std::string pattern = (fs::temp_directory_path() / "datwacht-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  // Canonical, as the drive map holds it, so that host paths compare.
  root_ = fs::canonical(pattern).string();
  MakeFolder(DriveC() + "/START");
  MakeFolder(DriveE());
  MakeFolder(Prefix() + "/dosdevices");
  fs::create_directory_symlink("../../drive_c", Prefix() + "/dosdevices/c:");
  fs::create_directory_symlink(DriveE(), Prefix() + "/dosdevices/e:");
  if (UnderWine()) BorrowWineSystem();

  if (const char* prefix = getenv("WINEPREFIX")) {
    had_prefix_ = true;
    saved_prefix_ = prefix;
  }
  setenv("WINEPREFIX", Prefix().c_str(), 1);
  saved_cwd_ = fs::current_path().string();
  fs::current_path(DriveC() + "/START");
}

TempWorld::~TempWorld() {
  std::error_code ignored;
  fs::current_path(saved_cwd_, ignored);
  if (had_prefix_)
    setenv("WINEPREFIX", saved_prefix_.c_str(), 1);
  else
    unsetenv("WINEPREFIX");
  // The world's server writes its registry on the way out: it must be gone
  // before the folder goes.
  if (UnderWine()) {
    ChildSetup stop;
    stop.program = kWineServer;
    stop.arguments = {"-k"};
    stop.environment = {"WINEPREFIX=" + Prefix()};
    stop.cwd = root_;
    // -k asks it to go, -w waits until it has.
    try {
      WaitForChild(StartChild(stop));
      stop.arguments = {"-w"};
      WaitForChild(StartChild(stop));
    } catch (const std::exception&) {
    }
  }
  // Read-only files and folders left by a test must not stop the clean-up.
  for (auto it = fs::recursive_directory_iterator(root_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    if (!it->is_symlink()) chmod(it->path().c_str(), 0755);
  }
  fs::remove_all(root_, ignored);
}

// Wine starts in a prefix that has the registry of a booted one and finds
// its system folder on C:; the template's is shared, not copied.
void TempWorld::BorrowWineSystem() {
  for (const std::string& name : WinePrefixFiles())
    fs::copy_file(WineTemplate() + "/" + name, Prefix() + "/" + name);
  fs::create_directory_symlink(WineTemplate() + "/drive_c/windows", DriveC() + "/windows");
}

void TempWorld::EmptyDrives() {
  std::error_code error;
  for (const std::string& drive : {DriveC(), DriveE()}) {
    for (auto it = fs::recursive_directory_iterator(drive, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
      if (!it->is_symlink()) chmod(it->path().c_str(), 0755);
    }
    for (const auto& entry : fs::directory_iterator(drive, error))
      if (!(WinesOwn(entry.path().string()) && entry.path().filename() == "windows"))
        fs::remove_all(entry, error);
  }
  for (const auto& entry : fs::directory_iterator(Prefix() + "/dosdevices", error)) {
    const std::string name = entry.path().filename().string();
    if (name != "c:" && name != "e:") fs::remove(entry.path(), error);
  }
  MakeFolder(DriveC() + "/START");
}
