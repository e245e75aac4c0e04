#include "platform/folder_cache/dir_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace folder_cache {

namespace {

DirOrderName Named(std::string_view long_name, std::string_view host_name = {}) {
  return DirOrderName{long_name, host_name.empty() ? long_name : host_name};
}

TEST(DirOrderTest, UpperCasedFirstThenAsTheyAreThenByHostName) {
  struct Case {
    DirOrderName before;
    DirOrderName after;
  } cases[] = {
      {Named("A"), Named("b")},
      // Upper-cased, "b" is "B" (0x42), before "_" (0x5F); "Zeta" too.
      {Named("b"), Named("_x")},
      {Named("Zeta"), Named("_x")},
      {Named("A.B"), Named("a~1")},
      {Named("ab"), Named("ABC")},
      // Only a-z are upper-cased: CP850's letters come after ASCII.
      {Named("zz"), Named("\x84")},
      {Named("\x84"), Named("\x8E")},
      {Named("ABC"), Named("abc")},
      {Named("x?", "x\x01"), Named("x?", "x\x02")},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(DirOrderBefore(c.before, c.after)) << c.before.host_name;
    EXPECT_FALSE(DirOrderBefore(c.after, c.before)) << c.before.host_name;
    EXPECT_FALSE(DirOrderBefore(c.before, c.before)) << c.before.host_name;
  }
}

// Many names alike in their first sixteen bytes and in their letter case, so
// that the sort's keys decide nothing and its byte comparison the rest; some
// apart only after the eighth byte, some cut short around the keys' ends.
TEST(DirOrderTest, SortingPutsNamesInTheOrderTheComparisonGives) {
  std::vector<std::string> long_names, host_names;
  for (int i = 0; i < 300; ++i) {
    std::string long_name = "Download of the " + std::to_string(i * 7919 % 300 % 40);
    if (i % 3 == 1) long_name[1] = 'O';
    if (i % 5 == 0) long_name += ".dat";
    if (i % 7 == 0) long_name[10] = 'g';
    if (i % 11 == 0) long_name.resize(1 + i % 20);
    long_names.push_back(long_name);
    host_names.push_back(long_name + "#" + std::to_string(i));
  }
  std::vector<DirOrderName> names;
  for (uint32_t i = 0; i < long_names.size(); ++i)
    names.push_back(DirOrderName{long_names[i], host_names[i], i});
  SortInDirOrder(names);
  ASSERT_EQ(names.size(), long_names.size());
  for (size_t i = 1; i < names.size(); ++i)
    ASSERT_TRUE(DirOrderBefore(names[i - 1], names[i]))
        << names[i - 1].host_name << " / " << names[i].host_name;
  // Each number still stands with its own names.
  for (const DirOrderName& name : names) EXPECT_EQ(name.host_name, host_names[name.number]);
}

}  // namespace

}  // namespace folder_cache
