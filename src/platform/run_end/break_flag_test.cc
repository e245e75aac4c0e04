#include "platform/run_end/break_flag.h"

#include <gtest/gtest.h>

namespace run_end {

namespace {

TEST(BreakFlagTest, BreakEndsTheRunAtTheNextCheckOnly) {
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

}  // namespace run_end
