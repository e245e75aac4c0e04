#include "platform/run_end.h"

#include <gtest/gtest.h>

#include "platform/console.h"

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

TEST(RunEndTest, RaisedErrorCarriesNumberAndAStablePlace) {
  auto raise = [] { RaiseRunTimeError(53); };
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
