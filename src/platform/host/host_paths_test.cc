#include "platform/host/host_paths.h"

#include <gtest/gtest.h>

#include <string>

namespace host {

namespace {

// "//SERVER/SHARE" is cut at its last slash, index 8, so the two leading slashes stay in the
// folder and get no rule of their own.
TEST(HostPathTest, APathSplitsBeforeItsLastNameAndARootKeepsItsSlash) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
  } cases[] = {
      {"/", "/", ""},
      {"/A", "/", "A"},
      {"/A/B", "/A", "B"},
      {"C:/", "C:/", ""},
      {"C:/START", "C:/", "START"},
      {"C:/A/B.DAT", "C:/A", "B.DAT"},
      {"NAME", "", "NAME"},
      {"//SERVER/SHARE", "//SERVER", "SHARE"},
  };
  for (const Case& c : cases) {
    HostPathParts parts = SplitHostPath(c.path);
    EXPECT_EQ(parts.folder, c.folder) << c.path;
    EXPECT_EQ(parts.name, c.name) << c.path;
  }
}

TEST(HostPathTest, ANameJoinsItsFolderWithOneSlashAndAnEmptyFolderGivesTheNameAlone) {
  struct Case {
    const char* folder;
    const char* name;
    const char* path;
  } cases[] = {
      {"/", "A", "/A"},
      {"/A", "B", "/A/B"},
      {"C:/", "START", "C:/START"},
      {"C:/A", "B.DAT", "C:/A/B.DAT"},
      {"", "NAME", "NAME"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JoinHostPath(c.folder, c.name), c.path) << c.folder << " + " << c.name;
    if (*c.name) {
      HostPathParts parts = SplitHostPath(c.path);
      // The way back: "C:/START" splits into "C:/" and "START", and joining must add no second
      // slash after the root.
      EXPECT_EQ(JoinHostPath(std::string(parts.folder), parts.name), c.path);
    }
  }
}

}  // namespace

}  // namespace host
