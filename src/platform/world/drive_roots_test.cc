// Host paths below drive roots of both forms: a POSIX folder ("/srv/e") and
// a Windows drive ("E:/"), whose root ends with its slash.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/world/drive_map.h"

namespace {

TEST(DriveRootsTest, AWindowsDriveHoldsItsPathsAndASubstitutedFolderItsOwn) {
  DriveMap map;
  map.system_drives = true;
  map.roots['C' - 'A'] = "C:/";
  map.roots['E' - 'A'] = "E:/";
  map.roots['D' - 'A'] = "E:/KAZAA";  // a subst of this run
  struct Case {
    const char* path;
    int drive;
    std::vector<std::string> below;
  } cases[] = {
      {"C:/START", 2, {"START"}},
      {"C:/", 2, {}},
      {"E:/KAZAA/MUSIK", 3, {"MUSIK"}},
      {"E:/KAZAA", 3, {}},
      {"E:/KAZAAX", 4, {"KAZAAX"}},
      {"F:/X", -1, {}},
      {"/srv", -1, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> below{"stale"};
    EXPECT_EQ(FindHoldingDrive(map, c.path, below), c.drive) << c.path;
    EXPECT_EQ(below, c.below) << c.path;
  }
}

}  // namespace
