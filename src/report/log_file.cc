/*
 * Rounds the clock to a whole second, builds the log's header from it and creates the log that
 * starts with it. The overloads without an argument read the clock and pass the result to those
 * that take a moment, so a caller who keeps one RoundedClock gets the same time wherever it is
 * used. OpenLog hands the file back still open.
 */
#include "report/log_file.h"

#include <chrono>
#include <cstdio>

#include "common/version.h"
#include "platform/files/file_table.h"
#include "platform/run_end/run_time_error.h"
#include "platform/world/clock.h"
#include "report/report_channels.h"
#include "report/report_texts.h"

namespace report {

namespace {

common::Text TwoDigits(int value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%02d", value);
  return digits;
}

}  // namespace

RoundedClock ReadRoundedClock() {
  // The date first, then the time, as the clock is read.
  world::ClockDate date = world::ReadDate();
  world::ClockTime time = world::ReadTime();
  // The carries are taken before the remainders: 9:59:59.50 gives second 60, minute 60 and hour
  // 10, and only then 10:00:00.
  int second = time.second + (time.hundredths >= 50 ? 1 : 0);
  int minute = time.minute + second / 60;
  int hour = time.hour + minute / 60;
  second %= 60;
  minute %= 60;
  if (hour >= 24) {
    // 23:59:59.50 and later round to midnight of the next day, so the header
    // always names the nearest whole second that really exists.
    hour %= 24;
    using namespace std::chrono;
    // Counting in days leaves month ends and leap years to the calendar: 2004-02-28 becomes 02-29,
    // 2003-02-28 becomes 03-01.
    year_month_day next =
        sys_days(year(date.year) / month(unsigned(date.month)) / day(unsigned(date.day))) + days(1);
    date = {int(next.year()), int(unsigned(next.month())), int(unsigned(next.day()))};
  }
  return {date, {hour, minute, second, 0}};
}

common::Text LogHeader() {
  return LogHeader(ReadRoundedClock());
}

common::Text LogHeader(const RoundedClock& at) {
  const auto& [date, time] = at;
  char year[16];
  std::snprintf(year, sizeof year, "%04d", date.year);
  return common::Text(text::kLogHeader) + common::Text(common::kVersionText) +
         common::Text(text::kOnDate) + TwoDigits(date.month) + "-" + TwoDigits(date.day) + "-" +
         year + common::Text(text::kAtTime) + TwoDigits(time.hour) + ":" + TwoDigits(time.minute) +
         ":" + TwoDigits(time.second);
}

common::FileNumber OpenLog() {
  return OpenLog(ReadRoundedClock());
}

common::FileNumber OpenLog(const RoundedClock& at) {
  run_end::ConcernedName concern(kLogFileName);
  const common::FileNumber log = files::OpenTextWrite(common::Text(kLogFileName));
  LogLine(log, LogHeader(at));
  LogLine(log, "");
  return log;
}

}  // namespace report
