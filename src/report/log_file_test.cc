/*
 * Sets the clock to chosen moments and compares the header with its full text, then opens real
 * logs in a temporary DOS world and reads back their bytes. The header cases need the clock alone;
 * the log cases also need a start directory and the file table. Both fixtures give the clock back
 * when a test ends.
 */
#include "report/log_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files/file_table.h"
#include "platform/run_end/run_time_error.h"
#include "platform/world/clock.h"
#include "support/run_texts.h"
#include "support/temp_dos_world.h"

namespace report {

namespace {

// Dates are listed as year, month, day and times as hour, minute, second, hundredths, while the
// header puts the month first.
struct HeaderCase {
  world::ClockDate date;
  world::ClockTime time;
  const char* header;
};

class LogHeaderTest : public testing::TestWithParam<HeaderCase> {
 protected:
  // Runs after a failed expectation too, so a set clock does not reach the next test.
  void TearDown() override { world::SetClock(nullptr, nullptr); }
};

TEST_P(LogHeaderTest, RoundsTheSeconds) {
  const HeaderCase& c = GetParam();
  world::SetClock(&c.date, &c.time);
  EXPECT_EQ(LogHeader(), c.header);
}

// Pairs at 49 and 50 hundredths pin the rounding limit; the others carry into the minute, the
// hour, the day, the month and the year.
INSTANTIATE_TEST_SUITE_P(
    Clock, LogHeaderTest,
    testing::Values(
        HeaderCase{
            {2003, 3, 10}, {14, 5, 9, 37}, "Logfile DATWACHT 1.03 am 03-10-2003 um 14:05:09"},
        HeaderCase{
            {2003, 3, 10}, {14, 5, 9, 50}, "Logfile DATWACHT 1.03 am 03-10-2003 um 14:05:10"},
        HeaderCase{
            {2003, 3, 10}, {9, 59, 59, 50}, "Logfile DATWACHT 1.03 am 03-10-2003 um 10:00:00"},
        HeaderCase{
            {2003, 3, 10}, {9, 59, 59, 49}, "Logfile DATWACHT 1.03 am 03-10-2003 um 09:59:59"},
        HeaderCase{
            {2003, 3, 10}, {12, 34, 59, 99}, "Logfile DATWACHT 1.03 am 03-10-2003 um 12:35:00"},
        HeaderCase{{1999, 1, 2}, {0, 0, 0, 0}, "Logfile DATWACHT 1.03 am 01-02-1999 um 00:00:00"},
        HeaderCase{
            {2003, 3, 10}, {23, 59, 59, 49}, "Logfile DATWACHT 1.03 am 03-10-2003 um 23:59:59"},
        // Past 23:59:59 the rounding carries into the next day.
        HeaderCase{
            {2003, 3, 10}, {23, 59, 59, 50}, "Logfile DATWACHT 1.03 am 03-11-2003 um 00:00:00"},
        HeaderCase{
            {2003, 2, 28}, {23, 59, 59, 99}, "Logfile DATWACHT 1.03 am 03-01-2003 um 00:00:00"},
        HeaderCase{
            {2004, 2, 28}, {23, 59, 59, 50}, "Logfile DATWACHT 1.03 am 02-29-2004 um 00:00:00"},
        HeaderCase{
            {2003, 12, 31}, {23, 59, 59, 50}, "Logfile DATWACHT 1.03 am 01-01-2004 um 00:00:00"}));

// The log as it lies in the start directory, whatever case its name got.
std::string ReadLog(const TempWorld& world) {
  return LogIn(world.DriveC() + "/START");
}

class OpenLogTest : public testing::Test {
 protected:
  void SetUp() override { world::SetClock(&date_, &time_); }
  void TearDown() override {
    world::SetClock(nullptr, nullptr);
    // Closed here, while world_ still exists, because members are destroyed only after TearDown.
    files::CloseAllFiles();
  }
  TempDosWorld world_;
  common::RunState run_;
  world::ClockDate date_{2003, 3, 10};
  world::ClockTime time_{14, 5, 9, 37};
};

TEST_F(OpenLogTest, ReplacesAnOldLogCompletely) {
  // Far longer than the new header, so any old bytes left behind it would show in the comparison.
  TempWorld::WriteFile(world_.DriveC() + "/START/datwacht.log", std::string(5000, 'x'));
  run_.LogFile = OpenLog();
  // Closed before reading, so that no line is still held in a buffer.
  files::CloseFile(run_.LogFile);
  EXPECT_EQ(ReadLog(world_), "Logfile DATWACHT 1.03 am 03-10-2003 um 14:05:09\r\n\r\n");
}

TEST_F(OpenLogTest, AReadOnlyLogStopsTheRun) {
  const std::string old_log = world_.DriveC() + "/START/datwacht.log";
  TempWorld::WriteFile(old_log, "old\r\n");
  TempWorld::ReadOnly(old_log);
  try {
    run_.LogFile = OpenLog();
    // FAIL returns from the test and throws nothing, so the handler below sees only what OpenLog
    // raised.
    FAIL() << "the log was opened";
  } catch (const run_end::RunTimeError& error) {
    EXPECT_EQ(error.number, 75);
  }
  // The failed open must come before any change to the old contents.
  EXPECT_EQ(ReadLog(world_), "old\r\n");
}

}  // namespace

}  // namespace report
