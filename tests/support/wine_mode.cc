/*
 * Decides from two environment variables whether the tests run under Wine, and tells Wine's own
 * entries in a test world from the program's. The variables are read once, at first use, so
 * changing them later has no effect. Entries are recognised by their place in the path, and for
 * most of them by a dosdevices folder on disk as well.
 */
#include "support/wine_mode.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::string Variable(const char* name) {
  const char* value = getenv(name);
  return value ? value : "";
}

struct WineSetting {
  std::string exe = Variable("DATWACHT_WINE_EXE");
  std::string prefix = Variable("DATWACHT_WINE_TEMPLATE");
};

const WineSetting& Setting() {
  static const WineSetting setting;
  return setting;
}

// Takes COM or LPT in either case plus digits only: "LPT10" passes, "com" and "com1x" do not.
bool IsPortName(const std::string& name) {
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  if (!lower.starts_with("com") && !lower.starts_with("lpt")) return false;
  return lower.size() > 3 &&
         std::all_of(lower.begin() + 3, lower.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool UnderWine() {
  return !Setting().exe.empty() && !Setting().prefix.empty();
}

// The static empty string lets a reference be returned that outlives the call.
const std::string& WineExe() {
  static const std::string none;
  return UnderWine() ? Setting().exe : none;
}

const std::string& WineTemplate() {
  static const std::string none;
  return UnderWine() ? Setting().prefix : none;
}

const std::vector<std::string>& WinePrefixFiles() {
  static const std::vector<std::string> files = {"system.reg", "user.reg", "userdef.reg",
                                                 ".update-timestamp"};
  return files;
}

// A path ending in a slash has an empty last name and so never matches.
bool WineKeepsEntry(const std::string& path) {
  const fs::path entry(path);
  const std::string name = entry.filename().string();
  const fs::path folder = entry.parent_path();
  const std::string folder_name = folder.filename().string();
  std::error_code ignored;
  // Only in a world: a drive_c beside a prefix with its dosdevices.
  if (folder_name == "drive_c" && (name == "windows" || name == "users"))
    return fs::is_directory(folder.parent_path() / "prefix" / "dosdevices", ignored);
  if (folder_name == "prefix") {
    const auto& files = WinePrefixFiles();
    if (name == "wineserver" || std::find(files.begin(), files.end(), name) != files.end())
      return fs::is_directory(folder / "dosdevices", ignored);
    return false;
  }
  // Port links go by name alone; drive links such as "c:" do not count.
  return folder_name == "dosdevices" && folder.parent_path().filename() == "prefix" &&
         IsPortName(name);
}

bool WinesOwn(const std::string& path) {
  return UnderWine() && WineKeepsEntry(path);
}

bool HoldsWinesOwn(const std::string& path) {
  if (!UnderWine()) return false;
  const fs::path folder = fs::path(path).lexically_normal();
  // One sample name for each kind of folder; the samples need not exist.
  return WineKeepsEntry((folder / "windows").string()) ||
         WineKeepsEntry((folder / "wineserver").string()) ||
         WineKeepsEntry((folder / "com1").string());
}
