#include "platform/run_end.h"

#include <gtest/gtest.h>

namespace {

TEST(RunEndTest, RaisedErrorCarriesNumberAndAStablePlace) {
  auto raise = [] { RaiseRunTimeError(RunTimeErrorNumber::kFileNotFound); };
  RunTimeError first{}, second{};
  try {
    raise();
  } catch (const RunTimeError& error) {
    first = error;
  }
  try {
    raise();
  } catch (const RunTimeError& error) {
    second = error;
  }
  EXPECT_EQ(first.number, 53);
  EXPECT_EQ(first.segment, second.segment);
  EXPECT_EQ(first.offset, second.offset);
}

TEST(RunEndTest, BreakEndsTheRunAtTheNextCheckOnly) {
  BreakCheck();  // no request: returns
  RequestBreak();
  EXPECT_THROW(BreakCheck(), RunInterrupted);
  BreakCheck();  // the flag was cleared

  // While a command runs, Ctrl+C stops the command, and the run too at the
  // check after it.
  EnterCommand();
  RequestBreak();
  EXPECT_TRUE(CommandBreakRequested());
  LeaveCommand();
  EXPECT_FALSE(CommandBreakRequested());
  EXPECT_THROW(BreakCheck(), RunInterrupted);
  BreakCheck();
}

}  // namespace
