/*
 * Checks which drive number a name yields, counting A as 0: its own letter's in either case,
 * otherwise the current drive's.
 */
#include <gtest/gtest.h>

#include "platform/world/dos_world.h"
#include "support/temp_dos_world.h"

namespace world {

namespace {

TEST(DriveLetterTest, ANameStartsOnItsOwnDriveOrTheCurrentOne) {
  TempDosWorld world;
  const std::pair<common::Text, int> cases[] = {
      {"e:KAZAA", 4}, {"E:\\", 4}, {"q:", 16},     {"KAZAA", 2}, {"\\START", 2},
      {"1:\\", 2},    {"E", 2},    {"\x8E:\\", 2}, {"", 2},      {":E", 2}};
  for (const auto& [name, drive] : cases) EXPECT_EQ(DriveOfName(name), drive) << name;
  // With E current, a bare name gives 4, while "c:" still gives 2.
  SetCurrentDrive(4);
  EXPECT_EQ(DriveOfName("KAZAA"), 4);
  EXPECT_EQ(DriveOfName("c:START"), 2);
}

}  // namespace

}  // namespace world
