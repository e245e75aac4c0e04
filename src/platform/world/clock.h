// The system clock: local date and time in hundredths of a second.
#pragma once

namespace world {

struct ClockDate {
  int year, month, day;
};
struct ClockTime {
  int hour, minute, second, hundredths;
};

ClockDate ReadDate();
ClockTime ReadTime();

// For tests: the clock reads these instead (nullptr: the system clock again).
void SetClock(const ClockDate* date, const ClockTime* time);

}  // namespace world
