#include "report/report_channels.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "common/cp850.h"
#include "platform/files/file_table.h"
#include "platform/run_end/run_time_error.h"
#include "platform/world/console.h"
#include "support/captured_run.h"
#include "support/full_disk.h"
#include "support/temp_dos_world.h"

namespace report {

using common::operator""_cp850;

namespace {

class ReportLineTest : public CapturedRun<> {
 protected:
  // A log that lives on a full disk.
  bool LogOnFullDisk() {
    if (!MakeFullDisk(world_.DriveC() + "/START/FULL.LOG")) return false;
    run_.LogFile = files::OpenTextWrite("FULL.LOG");
    return true;
  }
  int FailureOf(const std::function<void()>& step) {
    try {
      step();
    } catch (const run_end::RunTimeError& error) {
      return error.number;
    }
    return 0;
  }
};

TEST_F(ReportLineTest, ScreenAndLogGetTheSameBytes) {
  run_.LogFile = files::OpenTextWrite("TEST.LOG");
  // Longer than any screen is wide, with an umlaut and a blank at the end.
  const common::Text line =
      common::Text("DEFEKT: ") + std::string(200, 'x') + common::Text("gelöscht "_cp850);
  ReportLine(run_.LogFile, line);
  ReportLine(run_.LogFile, "");
  files::CloseFile(run_.LogFile);
  EXPECT_EQ(Screen(), line + "\r\n\r\n");
  EXPECT_EQ(TempWorld::ReadFile(world_.DriveC() + "/START/TEST.LOG"), line + "\r\n\r\n");
}

TEST_F(ReportLineTest, FullDiskStopsTheRunAfterTheScreenPart) {
  if (!LogOnFullDisk()) GTEST_SKIP() << "no device here";
  // Long enough that the log has to write it out at once.
  const common::Text line = "OK:     " + std::string(70000, 'a') + " - a.mp3";
  EXPECT_EQ(FailureOf([&] { ReportLine(run_.LogFile, line); }), 61);
  EXPECT_EQ(Screen(), line + "\r\n");
}

TEST_F(ReportLineTest, FullDiskShowsWhenTheBufferedLogIsWrittenOut) {
  if (!LogOnFullDisk()) GTEST_SKIP() << "no device here";
  ReportLine(run_.LogFile, "NOFILE: a");
  EXPECT_EQ(FailureOf([&] { files::CloseFile(run_.LogFile); }), 61);
  EXPECT_EQ(Screen(), "NOFILE: a\r\n");
}

// No byte inside a line can end it early or steer a terminal or printer: in
// the log and on a redirected screen each control byte is a "?", and only
// the program's own CR LF ends a line.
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
  run_.LogFile = files::OpenTextWrite("TEST.LOG");
  ReportLine(run_.LogFile, std::string("OK:     a") + c + "b - " + c + c + "\x94\xFF");
  files::CloseFile(run_.LogFile);
  world::FlushScreen();

  const std::string expected = "OK:     a?b - ??\x94\xFF\r\n";
  EXPECT_EQ(screen_, expected);
  EXPECT_EQ(TempWorld::ReadFile(world_.DriveC() + "/START/TEST.LOG"), expected);
}

INSTANTIATE_TEST_SUITE_P(Bytes, ControlByteTest, testing::ValuesIn(ControlBytes()));

}  // namespace

}  // namespace report
