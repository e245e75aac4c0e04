// Files of any size keep the columns of "dir": the size stays in columns 13
// to 26, so the long name starts at column 45. Whether the listing reader
// then finds every name is tested beside the reader.
#include "platform/shell/dir_entry_line.h"

#include <gtest/gtest.h>

namespace shell {

namespace {

struct SizeCase {
  int64_t size;
  std::string field;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
  *os << c.size;
}

class SizeFieldTest : public testing::TestWithParam<SizeCase> {};

TEST_P(SizeFieldTest, FillsFourteenColumns) {
  common::Text field = "left from before";
  BuildFileField(field, GetParam().size);
  EXPECT_EQ(field, GetParam().field);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SizeFieldTest,
                         testing::Values(SizeCase{0, "             0"},
                                         SizeCase{999, "           999"},
                                         SizeCase{1000, "         1.000"},
                                         SizeCase{1234567, "     1.234.567"},
                                         SizeCase{9'999'999'999, " 9.999.999.999"},
                                         // The grouped form would leave no blank: the dots go.
                                         SizeCase{10'000'000'000, "   10000000000"},
                                         SizeCase{123'456'789'012, "  123456789012"},
                                         SizeCase{9'999'999'999'999, " 9999999999999"},
                                         // Fourteen digits take the blank before them.
                                         SizeCase{10'000'000'000'000, "10000000000000"},
                                         SizeCase{99'999'999'999'999, "99999999999999"},
                                         // Not even the digits fit.
                                         SizeCase{100'000'000'000'000, "**************"},
                                         SizeCase{INT64_MAX, "**************"}));

}  // namespace

}  // namespace shell
