/*
 * Gives the host's local date and time, or the values fixed through SetClock, which the two
 * reading functions look at before they ask the host.
 */
#include "platform/clock.h"

#include <sys/time.h>
#include <time.h>

#include <optional>

namespace {

std::optional<ClockDate> g_fixed_date;
std::optional<ClockTime> g_fixed_time;

struct tm LocalNow(long* microseconds) {
  struct timeval now {};
  gettimeofday(&now, nullptr);
  struct tm local {};
  localtime_r(&now.tv_sec, &local);
  if (microseconds) *microseconds = now.tv_usec;
  return local;
}

}  // namespace

ClockDate ReadDate() {
  if (g_fixed_date) return *g_fixed_date;
  struct tm local = LocalNow(nullptr);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

ClockTime ReadTime() {
  if (g_fixed_time) return *g_fixed_time;
  long microseconds = 0;
  struct tm local = LocalNow(&microseconds);
  // A leap second reads as the last second of its minute.
  int second = local.tm_sec > 59 ? 59 : local.tm_sec;
  // Microseconds cut down to hundredths: 987654 gives 98, never 100.
  return {local.tm_hour, local.tm_min, second, int(microseconds / 10000)};
}

// Each half is set on its own, and a null pointer lets that half follow the host's clock again.
void SetClock(const ClockDate* date, const ClockTime* time) {
  g_fixed_date = date ? std::optional<ClockDate>(*date) : std::nullopt;
  g_fixed_time = time ? std::optional<ClockTime>(*time) : std::nullopt;
}
