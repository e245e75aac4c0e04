#include "common/cp850.h"

#include <gtest/gtest.h>

#include <string>

namespace common {

namespace {

TEST(Cp850Test, RoundTripsThroughUtf8) {
  EXPECT_EQ(std::string("gelöscht"_cp850), "gel\x94scht");
  EXPECT_EQ(cp850::ToUtf8("\x84\xE1"), "\xC3\xA4\xC3\x9F");
  EXPECT_EQ(cp850::FromUtf8("\xC3\xA4\xC3\x9F"), "\x84\xE1");
  EXPECT_EQ(cp850::FromUtf8("\xE6\x97\xA5"), "?");  // no CJK in the code page
  EXPECT_EQ(cp850::FromUtf8("\xFF"), "?");          // not UTF-8 at all
}

}  // namespace

}  // namespace common
