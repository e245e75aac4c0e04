#include "common/text.h"

#include <gtest/gtest.h>

namespace common {

namespace {

TEST(TextTest, PositionsCountFromOne) {
  EXPECT_EQ(Mid("KAZAA", 2, 3), "AZA");
  EXPECT_EQ(Mid("KAZAA", 4), "AA");
  EXPECT_EQ(Mid("KAZAA", 6), "");
  EXPECT_EQ(Mid("KAZAA", 5, 10), "A");
  EXPECT_EQ(Left("KAZAA", 10), "KAZAA");
  EXPECT_EQ(InStr("A\\B\\", "\\"), 2u);
  EXPECT_EQ(InStr("A\\B\\", "\\", 3), 4u);
  EXPECT_EQ(InStr("AB", "C"), 0u);
}

TEST(TextTest, CaseMapsOnlyAsciiLetters) {
  EXPECT_EQ(UpperCase("m\x81sik-\x84"), "M\x81SIK-\x84");
  EXPECT_EQ(LowerCase("/NOKILL \x9A"), "/nokill \x9A");
}

// Every byte value at every place of lines shorter than a word, of a word
// and a half and more: the eight-byte steps and the tail alike. Only bytes
// below 32 and 127 count, and masking turns exactly those into "?".
TEST(TextTest, ControlBytesAreFoundAndMaskedAnywhere) {
  for (size_t size : {1, 7, 8, 9, 12, 15, 16, 19}) {
    for (int value = 0; value < 256; ++value) {
      const bool control = value < 32 || value == 127;
      for (size_t at = 0; at < size; ++at) {
        Text line(size, 'A');
        line[at] = char(value);
        EXPECT_EQ(HoldsControlByte(line), control) << value << " at " << at << " of " << size;
        Text masked = line;
        MaskControlBytes(masked);
        Text expected = line;
        if (control) expected[at] = '?';
        EXPECT_EQ(masked, expected) << value << " at " << at << " of " << size;
      }
    }
  }
  EXPECT_FALSE(HoldsControlByte(""));
  EXPECT_FALSE(HoldsControlByte("\x80\x81\xFF\x7E\x20 !~"));
}

}  // namespace

}  // namespace common
