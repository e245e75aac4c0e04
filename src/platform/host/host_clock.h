// The host's clock.
#pragma once

#include <cstdint>

namespace host {

// A moment as the host's file times give it.
struct HostTime {
  int64_t seconds = 0;  // since 1970, UTC
  int64_t nanoseconds = 0;
  friend bool operator==(const HostTime&, const HostTime&) = default;
};

// A moment in local time, as the calendar counts (month and day from 1).
struct HostLocalTime {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0;  // a leap second is 60
  int microseconds = 0;
};

HostTime HostNow();
HostLocalTime HostLocalNow();
// The local time of `seconds` since 1970 (microseconds 0).
HostLocalTime HostLocalTimeOf(int64_t seconds);

}  // namespace host
