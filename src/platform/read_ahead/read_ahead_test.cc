#include "platform/read_ahead/read_ahead.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/run_end/break_flag.h"
#include "read_ahead_test.h"
#include "support/open_gate.h"
#include "support/program_deadline.h"

namespace read_ahead {

namespace {

using test::ReadAheadTest;

TEST_F(ReadAheadTest, CtrlCStopsItBeforeTheNextFile) {
  const std::vector<std::string> names = MakeFiles(200);
  std::vector<std::string_view> views(names.begin(), names.end());
  uint64_t before = ReadAheadFilesWarmed();
  {
    ReadAheadPause hold;
    ReadAheadFiles(folder_, views);
    run_end::RequestBreak();
  }
  FinishReadAhead();
  EXPECT_EQ(ReadAheadFilesWarmed() - before, 0u);
  EXPECT_THROW(run_end::BreakCheck(), run_end::RunInterrupted);
}

TEST_F(ReadAheadTest, AnOpenOutOfTheListedOrderStopsIt) {
  const std::vector<std::string> names = MakeFiles(200);
  std::vector<std::string_view> views(names.begin(), names.end());
  uint64_t before = ReadAheadFilesWarmed();
  {
    ReadAheadPause hold;
    ReadAheadFiles(folder_, views);
    ReadAheadTurnOf(At("F0.DAT"));
    ReadAheadTurnOf(At("F5.DAT"));
  }
  FinishReadAhead();
  EXPECT_EQ(ReadAheadFilesWarmed() - before, 0u);
}

// Whether the thread `tid` of this process waits in a futex now.
bool WaitsInAFutex(pid_t tid) {
  std::ifstream syscall("/proc/self/task/" + std::to_string(tid) + "/syscall");
  long number = -1;
  syscall >> number;
  return number == 202;  // futex
}

// A read-ahead thread held in its open of F3.DAT: the check's turn of that
// file, or a pause, must wait until the thread has given the file back.
class HeldReadAheadTest : public ReadAheadTest, public testing::WithParamInterface<bool> {};

TEST_P(HeldReadAheadTest, TheCheckWaitsUntilTheThreadGivesTheFileBack) {
  const bool pause = GetParam();
  const std::vector<std::string> names = MakeFiles(8);
  std::vector<std::string_view> views(names.begin(), names.end());
  OpenGate gate(At("F3.DAT"));
  if (!gate.Available()) GTEST_SKIP() << "no fanotify (not root)";
  ReadAheadFiles(folder_, views);
  ASSERT_TRUE(gate.Hold());

  // The gate opens once the check waits, or once it went on without.
  const pid_t check = gettid();
  std::atomic<bool> went_on{false};
  std::thread letter([&] {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(kHungAfterSeconds);
    while (!went_on && !WaitsInAFutex(check) && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The opens after it too: a thread that hands the file over opens it
    // again.
    gate.Release();
  });
  std::vector<std::string> open;
  if (pause) {
    ReadAheadPause hold;
    open = OpenHere();
  } else {
    for (int i = 0; i <= 3; ++i) ReadAheadTurnOf(At(names[size_t(i)]));
    open = OpenHere();
  }
  went_on = true;
  letter.join();
  StopReadAhead();
  EXPECT_EQ(std::count(open.begin(), open.end(), "F3.DAT"), 0);
}

INSTANTIATE_TEST_SUITE_P(TurnAndPause, HeldReadAheadTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Pause" : "Turn");
                         });

// A thread works in a table of handles of its own, which must not keep
// what the program lets go of: a pipe's end closed while a thread is held
// in an open ends the pipe for its reader, a lock or a fanotify group the
// same way.
TEST_F(ReadAheadTest, AHandleTheProgramClosesIsClosedForTheThreadsToo) {
  const std::vector<std::string> names = MakeFiles(8);
  std::vector<std::string_view> views(names.begin(), names.end());
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  OpenGate gate(At("F3.DAT"));
  if (!gate.Available()) GTEST_SKIP() << "no fanotify (not root)";
  ReadAheadFiles(folder_, views);
  // Held in its open, the thread has its own table by now.
  ASSERT_TRUE(gate.Hold());
  close(ends[1]);
  pollfd reader{ends[0], POLLIN, 0};
  const int ready = poll(&reader, 1, kHungAfterSeconds * 1000);
  gate.Release();
  StopReadAhead();
  close(ends[0]);
  ASSERT_EQ(ready, 1);
  EXPECT_TRUE(reader.revents & POLLHUP);
}

// What a test of a whole listing and its check looks at: the turns in
// order, and none counted after the first out of it.
TEST_F(ReadAheadTest, CountsTheTurnsInOrderUpToTheFirstOutOfIt) {
  const std::vector<std::string> names = MakeFiles(100);
  std::vector<std::string_view> views(names.begin(), names.end());
  ReadAheadFiles(folder_, views);
  EXPECT_EQ(ReadAheadTurnsInOrder(), 0u);
  ReadAheadTurnOf(At("F0.DAT"));
  ReadAheadTurnOf(At("F1.DAT"));
  EXPECT_EQ(ReadAheadTurnsInOrder(), 2u);
  EXPECT_EQ(ReadAheadTurnOf(At("F5.DAT")), nullptr);
  EXPECT_EQ(ReadAheadTurnOf(At("F2.DAT")), nullptr);
  EXPECT_EQ(ReadAheadTurnsInOrder(), 2u);
  ReadAheadFiles(folder_, views);
  EXPECT_EQ(ReadAheadTurnsInOrder(), 0u);
}

}  // namespace

}  // namespace read_ahead
