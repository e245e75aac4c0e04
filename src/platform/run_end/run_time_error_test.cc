#include "platform/run_end/run_time_error.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/world/dos_world.h"
#include "support/temp_dos_world.h"

namespace {

RunTimeError Caught(const std::function<void()>& step) {
  try {
    step();
  } catch (const RunTimeError& error) {
    return error;
  }
  ADD_FAILURE() << "nothing raised";
  return RunTimeError{};
}

// The address tells where an error was raised: one place always gives the
// same, another line of the same module its own offset (the line) under the
// same segment, another module another segment.
TEST(RunTimeErrorTest, RaisedErrorCarriesNumberAndAStablePlace) {
  std::vector<RunTimeError> here;
  for (int i = 0; i < 2; ++i)
    here.push_back(Caught([] { RaiseRunTimeError(RunTimeErrorNumber::kFileNotFound); }));
  using enum RunTimeErrorNumber;
  const unsigned next_line = __LINE__ + 1;
  const RunTimeError below = Caught([] { RaiseRunTimeError(kInputPastEndOfFile); });
  TempDosWorld world;
  const RunTimeError elsewhere = Caught([] { ResolveFileName("NOWHERE\\MISSING.TXT"); });

  EXPECT_EQ(here[0].number, 53);
  EXPECT_EQ(here[0].segment, here[1].segment);
  EXPECT_EQ(here[0].offset, here[1].offset);
  EXPECT_EQ(below.number, 62);
  EXPECT_EQ(below.segment, here[0].segment);
  EXPECT_EQ(below.offset, next_line);
  EXPECT_NE(below.offset, here[0].offset);
  EXPECT_EQ(elsewhere.number, 76);
  EXPECT_NE(elsewhere.segment, here[0].segment);
}

}  // namespace
