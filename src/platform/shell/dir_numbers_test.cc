/*
 * Checks Grouped and PutGrouped against the same numbers, from 0 to INT64_MAX.
 */
#include "platform/shell/dir_numbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace shell {

namespace {

TEST(GroupedTest, PutsADotBeforeEachGroupOfThreeFromTheRight) {
  const std::vector<std::pair<int64_t, common::Text>> cases = {
      {0, "0"},
      {999, "999"},
      {1000, "1.000"},
      {123456, "123.456"},
      {1234567, "1.234.567"},
      {INT64_MAX, "9.223.372.036.854.775.807"}};
  for (const auto& [number, grouped] : cases) {
    EXPECT_EQ(Grouped(number), grouped);
    char at[kGroupedRoom];
    // PutGrouped writes no terminating NUL, so the count it returns must bound the text.
    EXPECT_EQ(common::Text(at, PutGrouped(at, number)), grouped);
  }
}

}  // namespace

}  // namespace shell
