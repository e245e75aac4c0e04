/*
 * Checks LongFormOf against literal names and holds LongFormSize and IsOwnLongForm, which predict
 * its result without making it, to that same result.
 */
#include "platform/folder_cache/name_forms.h"

#include <gtest/gtest.h>

namespace folder_cache {

namespace {

TEST(NameFormsTest, TheCp850FormOfAHostName) {
  struct Case {
    std::string host;
    std::string long_form;
  } cases[] = {
      {"Song.dat", "Song.dat"},      {"\xC3\xA4rger", "\x84rger"},   {"\xC3\x84", "\x8E"},
      {"snow\xE2\x98\x83", "snow?"}, {"line\nfeed\t", "line?feed?"}, {"", ""},
      {"del\x7F", "del\x7F"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LongFormOf(c.host), c.long_form) << c.host;
    EXPECT_EQ(LongFormSize(c.host), c.long_form.size()) << c.host;
    // DEL (0x7F) and the empty name count as their own form; a tab does not, as it turns into "?".
    EXPECT_EQ(IsOwnLongForm(c.host), c.long_form == c.host) << c.host;
  }
}

// Only the sizes must agree, whatever a cut-off sequence such as "a\xC3" turns into.
TEST(NameFormsTest, TheSizeAgreesWithTheFormForBrokenUtf8) {
  for (std::string host : {"\xFF", "a\xC3", "\xE2\x98", "\x80\x80x", "\xF0\x9F\x98\x80!"})
    EXPECT_EQ(LongFormSize(host), LongFormOf(host).size()) << testing::PrintToString(host);
}

}  // namespace

}  // namespace folder_cache
