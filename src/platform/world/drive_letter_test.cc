/*
 * Checks how drive letters, two-character designators and whole names turn into drive numbers,
 * with 0 for A: and -1 for no drive. The first two tests need no world, while names without a
 * drive prefix depend on the current drive, so the last test sets up a world first.
 */
#include <gtest/gtest.h>

#include "platform/world/dos_world.h"
#include "platform/world/drive_map.h"
#include "support/temp_dos_world.h"

namespace {

TEST(DriveLetterTest, OnlyTheLettersAToZInEitherCaseAreDrives) {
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

TEST(DriveLetterTest, ANameStartsOnItsOwnDriveOrTheCurrentOne) {
  TempDosWorld world;
  const std::pair<Text, int> cases[] = {{"e:KAZAA", 4}, {"E:\\", 4}, {"q:", 16}, {"KAZAA", 2},
                                        {"\\START", 2}, {"1:\\", 2}, {"E", 2},   {"\x8E:\\", 2},
                                        {"", 2},        {":E", 2}};
  for (const auto& [name, drive] : cases) EXPECT_EQ(DriveOfName(name), drive) << name;
  // SetCurrentDrive ignores a letter without a root, so the next expectation also relies on E:
  // being a drive of this world.
  SetCurrentDrive(4);
  EXPECT_EQ(DriveOfName("KAZAA"), 4);
  EXPECT_EQ(DriveOfName("c:START"), 2);
}

}  // namespace
