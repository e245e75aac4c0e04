#include "app/run_conclusion.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/console.h"
#include "platform/files/file_services.h"
#include "platform/run_end.h"
#include "support/captured_run.h"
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

TEST(RunConclusionTest, NormalEndAndSyntaxLineWriteNothing) {
  int status = -1;
  EXPECT_EQ(Conclude(std::make_exception_ptr(RunEnded{0}), &status), "");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Conclude(std::make_exception_ptr(RunEnded{1}), &status), "");
  EXPECT_EQ(status, 1);
}

TEST(RunConclusionTest, InterruptionWritesItsWordAndEndsWith130) {
  int status = 0;
  EXPECT_EQ(Conclude(std::make_exception_ptr(RunInterrupted{}), &status), "*Unterbrochen*");
  EXPECT_EQ(status, 130);
}

// Lack of memory anywhere is reported as error 7 under the number of the
// module that concludes the run.
TEST(RunConclusionTest, LackOfMemoryIsError7) {
  int status = 0;
  std::string screen = Conclude(std::make_exception_ptr(std::bad_alloc()), &status);
  EXPECT_EQ(screen,
            "\r\nSpeicherkapazit\x84t reicht nicht aus in Zeile Keine Zeilennummer in Modul "
            "DATWACHT an Adresse 5200:0000\r\n");
  EXPECT_EQ(status, 7);
}

// A failure that is no run-time error is the program's own fault: it ends
// through the report of error 51 with the log's buffered lines written out,
// whatever was thrown.
struct FaultCase {
  const char* name;
  std::exception_ptr thrown;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.name;
}

class FaultTest : public CapturedRun<testing::TestWithParam<FaultCase>> {};

TEST_P(FaultTest, EndsAsInternalErrorWithTheLogWhole) {
  FileNumber log = OpenTextWrite("datwacht.log");
  WriteLine(log, "OK:     LIED.DAT - LIED.MP3");
  WriteLine(log, "NOFILE: LEER.DAT");

  int status = ConcludeRun(GetParam().thrown);

  EXPECT_EQ(status, 51);
  EXPECT_EQ(Screen(),
            "\r\nInterner Fehler in Zeile Keine Zeilennummer in Modul DATWACHT an Adresse "
            "5200:0000\r\n");
  EXPECT_EQ(TempWorld::ReadFile(world_.DriveC() + "/START/datwacht.log"),
            "OK:     LIED.DAT - LIED.MP3\r\nNOFILE: LEER.DAT\r\n");
  // Closed: the number is free again.
  EXPECT_THROW(WriteLine(log, "x"), RunTimeError);
}

INSTANTIATE_TEST_SUITE_P(
    Thrown, FaultTest,
    testing::Values(FaultCase{"RuntimeError", std::make_exception_ptr(std::runtime_error("x"))},
                    FaultCase{"OutOfRange", std::make_exception_ptr(std::out_of_range("at"))},
                    FaultCase{"LengthError", std::make_exception_ptr(std::length_error("n"))},
                    FaultCase{"NoException", std::make_exception_ptr(42)},
                    FaultCase{"Text", std::make_exception_ptr(std::string("x"))}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

}  // namespace
