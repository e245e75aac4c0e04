#include "platform/world/console.h"

#include <gtest/gtest.h>

namespace world {

namespace {

// Only the program's own line ends are CR LF; a control byte inside a text
// is a "?".
TEST(ConsoleTest, RedirectedOutputKeepsBytesAndEndsLinesWithCrLf) {
  std::string screen;
  CaptureScreen(&screen, false);
  WriteScreenLine("gel\x94scht");
  WriteScreenLine("a\rb\nc\x1B[2J\x7F\xFF");
  WriteScreenLine("");
  WriteScreenLine(std::string("dir\0\t", 5));
  CaptureScreen(nullptr);
  EXPECT_EQ(screen, "gel\x94scht\r\na?b?c?[2J?\xFF\r\n\r\ndir??\r\n");
}

struct RenderCase {
  std::string cp850;
  std::string utf8;
};

class RenderTest : public testing::TestWithParam<RenderCase> {};

TEST_P(RenderTest, ShowsEveryByteAsAGlyph) {
  EXPECT_EQ(RenderForTerminal(GetParam().cp850), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, RenderTest,
    testing::Values(RenderCase{"OK", "OK"},
                    RenderCase{"\x94\x84\x81\x9A\xE1", "\xC3\xB6\xC3\xA4\xC3\xBC\xC3\x9C\xC3\x9F"},
                    // ESC [ 2 J must not clear the screen: ESC becomes a left arrow.
                    RenderCase{"\x1B[2J", "\xE2\x86\x90[2J"},
                    RenderCase{"\r\n", "\xE2\x99\xAA\xE2\x97\x99"},
                    RenderCase{std::string("\0\x7F", 2), " \xE2\x8C\x82"}));

TEST(ConsoleTest, TerminalLinesCarryNoRawControlBytes) {
  std::string screen;
  CaptureScreen(&screen, true);
  WriteScreenLine("x\x1B]0;pwned\x07y");
  CaptureScreen(nullptr);
  ASSERT_FALSE(screen.empty());
  EXPECT_EQ(screen.back(), '\n');
  for (size_t i = 0; i + 1 < screen.size(); ++i)
    EXPECT_GE(static_cast<unsigned char>(screen[i]), 32) << "at " << i;
}

}  // namespace

}  // namespace world
