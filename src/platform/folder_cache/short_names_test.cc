/*
 * Pins the aliases made for single names and for whole lists, and the numbering rule directly on a
 * stem. The alias tests go through one helper that turns the results into strings, so that they
 * compare and print as text. The list tests cover what one name's alias does to another's: order,
 * used numbers and shared stems.
 */
#include "platform/folder_cache/short_names.h"

#include <gtest/gtest.h>

#include <set>

#include "common/cp850.h"

namespace folder_cache {

namespace {

struct AliasCase {
  std::string long_name;  // CP850
  std::string alias;
};

// GoogleTest finds this by argument-dependent lookup and so shows a case by its quoted, escaped
// long name.
void PrintTo(const AliasCase& c, std::ostream* os) {
  *os << testing::PrintToString(c.long_name);
}

// The aliases as texts, for comparing and printing.
std::vector<std::string> Aliases(const std::vector<std::string_view>& long_names,
                                 const std::vector<std::string_view>& taken) {
  std::vector<std::string> texts;
  for (const ShortName& alias : MakeShortNames(long_names, taken)) texts.emplace_back(alias);
  return texts;
}

class ShortNameTest : public testing::TestWithParam<AliasCase> {};

TEST_P(ShortNameTest, MakesTheAliasOfANameAlone) {
  EXPECT_EQ(Aliases({GetParam().long_name}, {}), std::vector{GetParam().alias});
}

// In "ab.c.d" the second dot keeps the name from being its own alias, and only the last one starts
// the extension: "ab.c" is cleaned to "ABC". " .dat" has no base character left, so its alias
// begins with "~".
INSTANTIATE_TEST_SUITE_P(
    Names, ShortNameTest,
    testing::Values(
        // Valid 8.3 names keep themselves, upper-cased (a-z only).
        AliasCase{"song.dat", "SONG.DAT"}, AliasCase{"README", "README"},
        AliasCase{"A~1.DAT", "A~1.DAT"}, AliasCase{"b\x84r.txt", "B\x84R.TXT"},
        AliasCase{"$(x)-@.{}", "$(X)-@.{}"},
        // Everything else is numbered.
        AliasCase{"song.data", "SONG~1.DAT"}, AliasCase{"My Song.mp3.dat", "MYSONG~1.DAT"},
        AliasCase{"toolongname.txt", "TOOLON~1.TXT"}, AliasCase{"ab.c.d", "ABC~1.D"},
        AliasCase{"a+b,c;d=e[f]g.txt", "A_B_C_~1.TXT"}, AliasCase{"x?y.txt", "X_Y~1.TXT"},
        AliasCase{".bashrc", "BASHRC~1"}, AliasCase{"name.", "NAME~1"},
        AliasCase{"a b.txt", "AB~1.TXT"}, AliasCase{"x.t x t", "X~1.TXT"},
        AliasCase{" .dat", "~1.DAT"}, AliasCase{"UPPER CASE", "UPPERC~1"}));

TEST(ShortNameTest, FewerBaseCharactersAsTheNumberGrows) {
  ShortNameStem stem{"ABCDEF", "DAT"};
  EXPECT_EQ(NumberedShortName(stem, 1), "ABCDEF~1.DAT");
  EXPECT_EQ(NumberedShortName(stem, 9), "ABCDEF~9.DAT");
  EXPECT_EQ(NumberedShortName(stem, 10), "ABCDE~10.DAT");
  EXPECT_EQ(NumberedShortName(stem, 100), "ABCD~100.DAT");
  EXPECT_EQ(NumberedShortName(stem, 1234567), "~1234567.DAT");
  EXPECT_EQ(NumberedShortName(ShortNameStem{"AB", ""}, 12), "AB~12");
}

TEST(ShortNameTest, NumbersCountInTheOrderGivenAndSkipTakenAliases) {
  // The last name and the taken alias hold numbers 4 and 2 before any numbering starts. The others
  // share one counter: the first gets 1, the second passes 2 and gets 3, the third passes 4 and
  // gets 5.
  std::vector<std::string> aliases = Aliases(
      {"long name a.txt", "long name b.txt", "long name c.txt", "LONGNA~4.TXT"}, {"LONGNA~2.TXT"});
  // A valid 8.3 name keeps its own even when it comes last.
  EXPECT_EQ(aliases, (std::vector<std::string>{"LONGNA~1.TXT", "LONGNA~3.TXT", "LONGNA~5.TXT",
                                               "LONGNA~4.TXT"}));
}

TEST(ShortNameTest, NamesEqualButForCaseGetDistinctAliases) {
  // Both want "ABC.TXT"; the earlier one gets it and the other falls back to a number.
  EXPECT_EQ(Aliases({"ABC.TXT", "abc.txt"}, {}),
            (std::vector<std::string>{"ABC.TXT", "ABC~1.TXT"}));
}

TEST(ShortNameTest, ManyNamesWithOneStemStayUniqueAndShort) {
  std::vector<std::string> names;
  for (int i = 0; i < 20000; ++i) names.push_back("Download " + std::to_string(i) + ".mp3.dat");
  // Made only once `names` is complete: growth moves the strings, and views of bytes held inside
  // them would dangle.
  std::vector<std::string_view> views(names.begin(), names.end());
  std::vector<std::string> aliases = Aliases(views, {});
  std::set<std::string> distinct(aliases.begin(), aliases.end());
  EXPECT_EQ(distinct.size(), names.size());
  for (const std::string& alias : aliases) {
    ASSERT_LE(alias.find('.'), 8u) << alias;
    ASSERT_TRUE(alias.ends_with(".DAT")) << alias;
  }
  EXPECT_EQ(aliases[0], "DOWNLO~1.DAT");
  // Number 20000 has five digits, which leaves room for 7 - 5 = 2 base characters.
  EXPECT_EQ(aliases[19999], "DO~20000.DAT");
}

}  // namespace

}  // namespace folder_cache
