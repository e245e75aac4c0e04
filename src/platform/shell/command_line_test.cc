/*
 * Checks ParseCommandLine against a table of lines and the parts expected from each. One
 * parameterized test compares the command word, the arguments, the output name and the append and
 * pipe flags. The switch flags have a test of their own, since they depend on how a word was
 * typed, which the finished argument, its quotes gone, no longer shows.
 */
#include "platform/shell/command_line.h"

#include <gtest/gtest.h>

namespace shell {

namespace {

struct ParseCase {
  std::string line;
  std::string command;
  std::vector<std::string> arguments;
  std::string output;  // "-": not redirected
  bool append = false;
  bool piped = false;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ParseCase; a failure then shows the line quoted.
void PrintTo(const ParseCase& c, std::ostream* os) {
  *os << testing::PrintToString(c.line);
}

class ParseCommandLineTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandLineTest, SplitsWordsAndRedirection) {
  const ParseCase& c = GetParam();
  CommandLine parsed = ParseCommandLine(c.line);
  EXPECT_EQ(parsed.command, c.command);
  EXPECT_EQ(parsed.arguments, c.arguments);
  EXPECT_EQ(parsed.redirected ? parsed.output : "-", c.output);
  EXPECT_EQ(parsed.append, c.append);
  EXPECT_EQ(parsed.piped, c.piped);
}

// In "dir >a >b" the second name overwrites the first, so "b" remains; "dir <in.txt" reads its
// name and drops it, which leaves "-".
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseCommandLineTest,
    testing::Values(
        ParseCase{"dir", "dir", {}, "-"}, ParseCase{"", "", {}, "-"},
        ParseCase{"  E:  ", "E:", {}, "-"}, ParseCase{"cd..", "cd", {".."}, "-"},
        ParseCase{"cd\\", "cd", {"\\"}, "-"}, ParseCase{"dir/w", "dir", {"/w"}, "-"},
        ParseCase{
            "dir \"E:\\KAZAA\\\"*.dat >datwacht.dum", "dir", {"E:\\KAZAA\\*.dat"}, "datwacht.dum"},
        ParseCase{"cd E:\\KAZAA\\ >nul", "cd", {"E:\\KAZAA\\"}, "nul"},
        ParseCase{"cd>nul", "cd", {}, "nul"}, ParseCase{"cd x>nul", "cd", {"x"}, "nul"},
        ParseCase{"cd > \"a b.txt\"", "cd", {}, "a b.txt"}, ParseCase{"dir >a >b", "dir", {}, "b"},
        ParseCase{"dir >>log", "dir", {}, "log", true}, ParseCase{"dir <in.txt", "dir", {}, "-"},
        ParseCase{"md \"My Shared\"", "md", {"My Shared"}, "-"},
        ParseCase{"mkdir MY SHARED >nul", "mkdir", {"MY", "SHARED"}, "nul"},
        ParseCase{"cd \"C:\\A>B\" >nul", "cd", {"C:\\A>B"}, "nul"},
        ParseCase{"net use D: /DELETE >nul", "net", {"use", "D:", "/DELETE"}, "nul"},
        ParseCase{"dir | more", "dir", {}, "-", false, true},
        ParseCase{"subst\tD:\tE:\\", "subst", {"D:", "E:\\"}, "-"}));

// A word that begins with "/" is a switch; one that begins with a quote is a
// name, whatever follows.
TEST(ParseCommandLineTest, TellsSwitchesFromQuotedNames) {
  // In dir ""/x a/b / the first argument comes out as /x but began with a quote, and a/b has its
  // slash inside; only the lone / is a switch.
  const std::pair<std::string, std::vector<bool>> cases[] = {
      {"dir/w", {true}},
      {"dir \"/H\\\"*.dat >datwacht.dum", {false}},
      {"dir \"\"/x a/b /", {false, false, true}},
      {"cd /H\\ >nul", {true}},
      {"net use D: /DELETE", {false, false, true}},
  };
  for (const auto& [line, switches] : cases)
    EXPECT_EQ(ParseCommandLine(line).switches, switches) << line;
}

}  // namespace

}  // namespace shell
