/*
 * Gives the local date and time from the host's clock, or from values fixed by SetClock. Date and
 * time are held apart, so one can be fixed while the other still follows the host.
 */
#include "platform/world/clock.h"

#include <optional>

#include "platform/host/host_clock.h"

namespace world {

namespace {

std::optional<ClockDate> g_fixed_date;
std::optional<ClockTime> g_fixed_time;

}  // namespace

ClockDate ReadDate() {
  if (g_fixed_date) return *g_fixed_date;
  host::HostLocalTime local = host::HostLocalNow();
  return {local.year, local.month, local.day};
}

ClockTime ReadTime() {
  if (g_fixed_time) return *g_fixed_time;
  host::HostLocalTime local = host::HostLocalNow();
  // A leap second reads as the last second of its minute.
  int second = local.second > 59 ? 59 : local.second;
  // Cut, not rounded: 999999 microseconds give 99, so hundredths never reach 100.
  return {local.hour, local.minute, second, local.microseconds / 10000};
}

void SetClock(const ClockDate* date, const ClockTime* time) {
  g_fixed_date = date ? std::optional<ClockDate>(*date) : std::nullopt;
  g_fixed_time = time ? std::optional<ClockTime>(*time) : std::nullopt;
}

}  // namespace world
