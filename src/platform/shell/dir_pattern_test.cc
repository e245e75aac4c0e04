/*
 * Runs MatchesPattern over a table of patterns and names, one test per row, covering letter case,
 * the special dot forms and the retry after "*".
 */
#include "platform/shell/dir_pattern.h"

#include <gtest/gtest.h>

#include <string>

namespace shell {

namespace {

struct PatternCase {
  std::string pattern;
  std::string name;
  bool matches;
};

class MatchesPatternTest : public testing::TestWithParam<PatternCase> {};

TEST_P(MatchesPatternTest, MatchesAsDosMatches) {
  EXPECT_EQ(MatchesPattern(GetParam().pattern, GetParam().name), GetParam().matches)
      << GetParam().pattern << " " << GetParam().name;
}

// "*.dat" must refuse "song.data" because the end of the name decides. The last two rows use code
// page 850 bytes: \x84 matches itself, but not its capital \x8E, as letter case is ignored for a-z
// alone.
INSTANTIATE_TEST_SUITE_P(
    Patterns, MatchesPatternTest,
    testing::Values(PatternCase{"*.dat", "A.DAT", true}, PatternCase{"*.DAT", "a.dat", true},
                    PatternCase{"*.dat", "song.data", false}, PatternCase{"*.*", "README", true},
                    PatternCase{"*", "x.y", true}, PatternCase{"", "x", true},
                    PatternCase{"*.", "README", true}, PatternCase{"*.", "A.DAT", false},
                    PatternCase{"a?c", "ABC", true}, PatternCase{"a?c", "AC", false},
                    PatternCase{"readme.*", "README", true}, PatternCase{"*a*b", "xaxab", true},
                    PatternCase{"*a*b", "xaxa", false}, PatternCase{"\x84*", "\x84rger", true},
                    PatternCase{"\x8E*", "\x84rger", false}));

}  // namespace

}  // namespace shell
