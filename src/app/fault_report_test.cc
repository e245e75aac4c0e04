// The end of a run by a failure that is no run-time error, in a world of
// its own, so that the log it leaves can be read.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "app/run_conclusion.h"
#include "platform/files/file_table.h"
#include "platform/run_end/run_time_error.h"
#include "support/captured_run.h"
#include "support/temp_world.h"

namespace {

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
