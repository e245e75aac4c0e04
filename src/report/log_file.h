// The log file "datwacht.log" in the current directory.
#pragma once

#include "common/run_state.h"
#include "platform/world/clock.h"

namespace report {

// The clock now, the date read first, its seconds rounded to the nearest
// (hundredths 0); past 23:59:59.50 the next day's midnight.
struct RoundedClock {
  world::ClockDate date;
  world::ClockTime time;
};
RoundedClock ReadRoundedClock();

// The header line: "Logfile DATWACHT 1.03 am MM-DD-YYYY um HH:MM:SS", the
// clock's seconds rounded; or of the moment `at`.
common::Text LogHeader();
common::Text LogHeader(const RoundedClock& at);

// Creates or replaces the log, writes its header and an empty line; the
// header names the clock now, or the moment `at`.
common::FileNumber OpenLog();
common::FileNumber OpenLog(const RoundedClock& at);

}  // namespace report
