// No byte inside a line can end it early or steer a terminal or printer: in
// the log and on a redirected screen each control byte is a "?", and only
// the program's own CR LF ends a line.
#include <gtest/gtest.h>

#include <vector>

#include "platform/files/file_table.h"
#include "platform/run_end/run_time_error.h"
#include "platform/world/console.h"
#include "report/report_channels.h"
#include "support/captured_run.h"
#include "support/temp_dos_world.h"

namespace {

std::vector<int> ControlBytes() {
  std::vector<int> bytes;
  for (int c = 0; c < 32; ++c) bytes.push_back(c);
  bytes.push_back(127);
  return bytes;
}

class ControlByteTest : public CapturedRun<testing::TestWithParam<int>> {};

// NUL too: a line is written by its length, so it is masked, not cut.
TEST_P(ControlByteTest, IsAQuestionMarkInTheLogAndOnARedirectedScreen) {
  const char c = char(GetParam());
  run_.LogFile = OpenTextWrite("TEST.LOG");
  ReportLine(run_.LogFile, std::string("OK:     a") + c + "b - " + c + c + "\x94\xFF");
  CloseFile(run_.LogFile);
  FlushScreen();

  const std::string expected = "OK:     a?b - ??\x94\xFF\r\n";
  EXPECT_EQ(screen_, expected);
  EXPECT_EQ(TempWorld::ReadFile(world_.DriveC() + "/START/TEST.LOG"), expected);
}

INSTANTIATE_TEST_SUITE_P(Bytes, ControlByteTest, testing::ValuesIn(ControlBytes()));

}  // namespace
