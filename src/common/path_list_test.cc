#include "common/path_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/cp850.h"

namespace common {

namespace {

struct UpdateCase {
  const char* name;
  std::vector<Text> prefixes;  // handed to Update in this order
  std::vector<Text> entries;   // the list afterwards, the scan folder first
};

void PrintTo(const UpdateCase& c, std::ostream* out) {
  *out << c.name;
}

class PathListUpdateTest : public testing::TestWithParam<UpdateCase> {};

TEST_P(PathListUpdateTest, KeepsEachPrefixOnceUpperCasedInTheOrderMet) {
  const UpdateCase& c = GetParam();
  PathList paths;
  paths.Seed("E:\\KAZAA\\");
  for (const Text& prefix : c.prefixes) paths.Update(prefix);
  EXPECT_EQ(paths.Entries(), c.entries);
  ASSERT_EQ(paths.PathCount(), int(c.entries.size()));
  for (int slot = 1; slot <= paths.PathCount(); ++slot)
    EXPECT_EQ(paths[slot], c.entries[size_t(slot - 1)]);
}

INSTANTIATE_TEST_SUITE_P(
    Prefixes, PathListUpdateTest,
    testing::Values(UpdateCase{"None", {}, {"E:\\KAZAA\\"}},
                    UpdateCase{"OneLowerCase", {"d:\\old\\"}, {"E:\\KAZAA\\", "D:\\OLD\\"}},
                    UpdateCase{"SameInOtherCase",
                               {"D:\\Old\\", "d:\\OLD\\", "D:\\OLD\\"},
                               {"E:\\KAZAA\\", "D:\\OLD\\"}},
                    UpdateCase{"OrderFirstMet",
                               {"F:\\B\\", "D:\\A\\", "f:\\b\\"},
                               {"E:\\KAZAA\\", "F:\\B\\", "D:\\A\\"}},
                    // Equal to the scan folder once upper-cased: no slot of its own.
                    UpdateCase{"TheScanFolder", {"e:\\kazaa\\"}, {"E:\\KAZAA\\"}},
                    // Only a-z change case; an umlaut in other case is another prefix.
                    UpdateCase{
                        "Umlauts",
                        {Text("D:\\müll\\"_cp850), Text("D:\\MÜLL\\"_cp850)},
                        {"E:\\KAZAA\\", Text("D:\\MüLL\\"_cp850), Text("D:\\MÜLL\\"_cp850)}}),
    [](const testing::TestParamInfo<UpdateCase>& info) { return std::string(info.param.name); });

// No bound: hundreds of prefixes all keep their slots.
TEST(PathListTest, TakesAnyNumberOfPrefixes) {
  PathList paths;
  paths.Seed("E:\\KAZAA\\");
  for (int i = 0; i < 500; ++i) paths.Update("D:\\F" + std::to_string(i) + "\\");
  ASSERT_EQ(paths.PathCount(), 501);
  EXPECT_EQ(paths[1], "E:\\KAZAA\\");
  EXPECT_EQ(paths[501], "D:\\F499\\");
}

TEST(PathListTest, SeedingStartsTheListAfresh) {
  PathList paths({"C:\\ALT\\", "D:\\X\\"});
  paths.Seed("E:\\KAZAA\\");
  EXPECT_EQ(paths.Entries(), std::vector<Text>{"E:\\KAZAA\\"});
  EXPECT_EQ(PathList().PathCount(), 0);
}

}  // namespace

}  // namespace common
