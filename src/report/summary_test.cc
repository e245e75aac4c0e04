/*
 * Pins the exact bytes of the number field, the summary and the path list. The summary tests open
 * a log file in a temporary DOS world, run the code against it and the captured screen, and
 * compare both texts whole. Reading the log closes it, so each test does that last.
 */
#include "report/summary.h"

#include <gtest/gtest.h>

#include "platform/files/file_table.h"
#include "platform/world/console.h"
#include "support/captured_run.h"
#include "support/temp_dos_world.h"

namespace report {

namespace {

struct NumberCase {
  int64_t number;
  const char* field;
};

class NumberFieldTest : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberFieldTest, SignDigitsAndBlank) {
  EXPECT_EQ(NumberField(GetParam().number), GetParam().field);
}

// 4294967296 is 2 to the power of 32, so a count narrowed to 32 bits on the way would fail here.
// With -5 the minus takes the place of the leading blank.
INSTANTIATE_TEST_SUITE_P(Numbers, NumberFieldTest,
                         testing::Values(NumberCase{0, " 0 "}, NumberCase{3, " 3 "},
                                         NumberCase{14, " 14 "}, NumberCase{100, " 100 "},
                                         NumberCase{4294967296, " 4294967296 "},
                                         NumberCase{-5, "-5 "}));

class SummaryTest : public CapturedRun<> {
 protected:
  void SetUp() override { run_.LogFile = files::OpenTextWrite("TEST.LOG"); }
  // Closing comes first because written lines may still be buffered; after this call the test can
  // log nothing more.
  std::string Log() {
    files::CloseFile(run_.LogFile);
    return TempWorld::ReadFile(world_.DriveC() + "/START/TEST.LOG");
  }
};

TEST_F(SummaryTest, SevenLinesOnScreenNineInTheLog) {
  // Four different counts, so swapped rows would show. They add up to 2 + 1 + 14 + 0 = 17, and the
  // row with zero is still printed.
  run_.Counts[common::Verdict::kDefective] = 2;
  run_.Counts[common::Verdict::kOtherPath] = 1;
  run_.Counts[common::Verdict::kOk] = 14;
  run_.Counts[common::Verdict::kNoFile] = 0;
  ReportSummary(run_.Counts, run_.LogFile);
  EXPECT_EQ(Screen(),
            "\r\n"
            "Zusammenfassung:\r\n"
            "Defekt: 2  Dateien.\r\n"
            "Pfad: 1  Dateien.\r\n"
            "OK: 14  Dateien.\r\n"
            "NoFile: 0  Dateien.\r\n"
            "Zusammen 17  Dateien.\r\n");
  EXPECT_EQ(Log(),
            "\r\n"
            "Zusammenfassung:\r\n"
            "\r\n"
            "Defekt: 2  Dateien.\r\n"
            "Pfad: 1  Dateien.\r\n"
            "OK: 14  Dateien.\r\n"
            "NoFile: 0  Dateien.\r\n"
            "\r\n"
            "Zusammen 17  Dateien.\r\n");
}

// The counts are left as the fixture starts them: rows and total appear even when nothing was
// counted.
TEST_F(SummaryTest, NoFilesCountZeroEverywhere) {
  ReportSummary(run_.Counts, run_.LogFile);
  const char* counts =
      "Defekt: 0  Dateien.\r\n"
      "Pfad: 0  Dateien.\r\n"
      "OK: 0  Dateien.\r\n"
      "NoFile: 0  Dateien.\r\n";
  EXPECT_EQ(Screen(),
            std::string("\r\nZusammenfassung:\r\n") + counts + "Zusammen 0  Dateien.\r\n");
  EXPECT_EQ(Log(),
            std::string("\r\nZusammenfassung:\r\n\r\n") + counts + "\r\nZusammen 0  Dateien.\r\n");
}

TEST_F(SummaryTest, PathListGoesToTheScreenOnly) {
  run_.Paths = common::PathList({"E:\\KAZAA\\"});
  ShowPathList(run_.Paths);
  EXPECT_EQ(Screen(), "\r\nPfade:\r\nE:\\KAZAA\\\r\n");

  Screen();
  // Emptied so that the next comparison sees the second list alone.
  screen_.clear();
  run_.Paths = common::PathList({"E:\\KAZAA\\", "D:\\DOWNLOAD", "C:\\PROGRAMM"});
  ShowPathList(run_.Paths);
  EXPECT_EQ(Screen(), "\r\nPfade:\r\nE:\\KAZAA\\\r\nD:\\DOWNLOAD\r\nC:\\PROGRAMM\r\n");
  // The log was open all along, so its emptiness shows that ShowPathList wrote nothing to it.
  EXPECT_EQ(Log(), "");
}

}  // namespace

}  // namespace report
