#include "platform/run_end.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/console.h"
#include "platform/files/file_services.h"
#include "support/temp_world.h"

namespace {

std::string Conclude(std::exception_ptr ending, int* status) {
  std::string screen;
  CaptureScreen(&screen);
  *status = ConcludeRun(ending);
  CaptureScreen(nullptr);
  return screen;
}

struct ReportCase {
  int number;
  std::string line;
};

class FailureReportTest : public testing::TestWithParam<ReportCase> {};

TEST_P(FailureReportTest, WritesMessageAndLocation) {
  const ReportCase& c = GetParam();
  int status = 0;
  std::string screen =
      Conclude(std::make_exception_ptr(RunTimeError{c.number, 0x3200, 0x00A5}), &status);
  EXPECT_EQ(screen, "\r\n" + c.line +
                        " in Zeile Keine Zeilennummer in Modul DATWACHT an Adresse 3200:00A5\r\n");
  EXPECT_EQ(status, c.number);
}

INSTANTIATE_TEST_SUITE_P(Numbers, FailureReportTest,
                         testing::Values(ReportCase{62, "Eingabe nach Dateiende"},
                                         ReportCase{9,
                                                    "Index au\xE1"
                                                    "erhalb des Bereichs"},
                                         ReportCase{55,
                                                    "Datei bereits ge\x94"
                                                    "ffnet"},
                                         ReportCase{12, "Fehler kann nicht ausgegeben werden"}));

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
TEST(RunEndTest, RaisedErrorCarriesNumberAndAStablePlace) {
  std::vector<RunTimeError> here;
  for (int i = 0; i < 2; ++i) here.push_back(Caught([] { RaiseRunTimeError(53); }));
  const unsigned next_line = __LINE__ + 1;
  const RunTimeError below = Caught([] { RaiseRunTimeError(62); });
  TempWorld world;
  const RunTimeError elsewhere = Caught([] { OpenTextRead("MISSING.TXT"); });

  EXPECT_EQ(here[0].number, 53);
  EXPECT_EQ(here[0].segment, here[1].segment);
  EXPECT_EQ(here[0].offset, here[1].offset);
  EXPECT_EQ(below.number, 62);
  EXPECT_EQ(below.segment, here[0].segment);
  EXPECT_EQ(below.offset, next_line);
  EXPECT_NE(below.offset, here[0].offset);
  EXPECT_EQ(elsewhere.number, 53);
  EXPECT_NE(elsewhere.segment, here[0].segment);
}

TEST(RunEndTest, NormalEndAndSyntaxLineWriteNothing) {
  int status = -1;
  EXPECT_EQ(Conclude(std::make_exception_ptr(RunEnded{0}), &status), "");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Conclude(std::make_exception_ptr(RunEnded{1}), &status), "");
  EXPECT_EQ(status, 1);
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

  int status = 0;
  EXPECT_EQ(Conclude(std::make_exception_ptr(RunInterrupted{}), &status), "*Unterbrochen*");
  EXPECT_EQ(status, 130);
}

}  // namespace
