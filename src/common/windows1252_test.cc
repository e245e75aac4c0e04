#include "common/windows1252.h"

#include <gtest/gtest.h>

namespace common {

namespace {

// The range where the code page is not Latin-1, its edges, and the bytes
// it leaves unused there.
TEST(Windows1252Test, EachByteIsTheCodePagesCharacter) {
  struct Case {
    std::string bytes;
    std::string utf8;
  } cases[] = {
      {"E:\\KAZAA\\A.MP3", "E:\\KAZAA\\A.MP3"},
      {"\x80", "\xE2\x82\xAC"},                                  // euro sign
      {"\x84\x93\x94", "\xE2\x80\x9E\xE2\x80\x9C\xE2\x80\x9D"},  // German quotes
      {"\x8A\x9F", "\xC5\xA0\xC5\xB8"},                          // S with caron, Y with diaeresis
      {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},  // unused
      {"\x7F\xA0", "\x7F\xC2\xA0"},  // the edges around the range
      {"M\xFCller \xC4rger \xDF", "M\xC3\xBCller \xC3\x84rger \xC3\x9F"},
      {"\xFF", "\xC3\xBF"},
      {std::string("\t\r\n\x01", 4), std::string("\t\r\n\x01", 4)},
  };
  for (const Case& c : cases) EXPECT_EQ(windows1252::ToUtf8(c.bytes), c.utf8) << c.bytes;
}

}  // namespace

}  // namespace common
