/*
 * Checks the parsing of drive letters and designators, and the search for the drive that holds a
 * host path. The map is filled by hand and the search compares text alone, so none of these
 * folders has to exist on the host.
 */
#include "platform/world/drive_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace world {

namespace {

TEST(DriveLetterTest, OnlyTheLettersAToZInEitherCaseAreDrives) {
  // The characters '@', '[', '`' and '{' are the direct neighbours of the two letter ranges and
  // catch a bound that is off by one.
  const std::pair<char, int> cases[] = {
      {'A', 0},  {'a', 0},  {'E', 4},  {'e', 4},  {'Z', 25},  {'z', 25},    {'@', -1},   {'[', -1},
      {'`', -1}, {'{', -1}, {'1', -1}, {':', -1}, {'\0', -1}, {'\x84', -1}, {'\x8E', -1}};
  for (const auto& [letter, drive] : cases) EXPECT_EQ(DriveOfLetter(letter), drive) << letter;
}

TEST(DriveLetterTest, ADesignatorIsALetterAndAColonAlone) {
  const std::pair<std::string_view, int> cases[] = {
      {"c:", 2}, {"C:", 2}, {"z:", 25}, {"c", -1}, {"c::", -1}, {"c:\\", -1}, {"1:", -1}, {"", -1}};
  for (const auto& [text, drive] : cases) EXPECT_EQ(DriveOfDesignator(text), drive) << text;
}

// Host paths below drive roots of both forms: a POSIX folder ("/srv/e") and
// a Windows drive ("E:/"), whose root ends with its slash.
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
  // "E:/KAZAA/MUSIK" lies under both E: and D:, and the longer root of D: wins. "E:/KAZAAX" merely
  // begins with the same text, without a slash after it, so it belongs to E:.
  for (const Case& c : cases) {
    // The leftover entry shows that the list is emptied even when no drive is found.
    std::vector<std::string> below{"stale"};
    EXPECT_EQ(FindHoldingDrive(map, c.path, below), c.drive) << c.path;
    EXPECT_EQ(below, c.below) << c.path;
  }
}

}  // namespace

}  // namespace world
