// The names DOS refuses, 64 from every service that takes one.
#include "platform/files/file_checks.h"

#include <gtest/gtest.h>

#include "files_test.h"

namespace files {

namespace {

// An empty subclass gives these cases a suite name of their own, so the instantiation below runs
// only this file's test.
class NameErrorTest : public FileErrorTest {};

TEST_P(NameErrorTest, RaisesItsNumber) {
  ExpectItsNumber();
}

// In "ab:c.txt" the colon is at index 2, and only index 1 is allowed; the tab is 9, below 32. The
// 300 letters contain no refused character, so their length alone must raise 64.
INSTANTIATE_TEST_SUITE_P(
    Services, NameErrorTest,
    testing::Values(ErrorCase{"PlusInName", [] { OpenTextRead("a+b.txt"); }, 64},
                    ErrorCase{"ColonInName", [] { OpenTextWrite("ab:c.txt"); }, 64},
                    ErrorCase{"ControlInName", [] { DeleteAsRead("a\tb"); }, 64},
                    ErrorCase{"EmptyName", [] { OpenRandom(""); }, 64},
                    ErrorCase{"WildcardNotCreated", [] { OpenTextWrite("*.dat"); }, 64},
                    ErrorCase{"TooLong", [] { OpenTextWrite(std::string(300, 'A')); }, 64}),
    ErrorCaseName);

}  // namespace

}  // namespace files
