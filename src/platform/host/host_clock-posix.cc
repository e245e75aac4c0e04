/*
 * Reads the system clock as seconds and nanoseconds since 1970, and gives local calendar time
 * through one shared conversion.
 */
#include <sys/time.h>
#include <time.h>

#include "platform/host/host_clock.h"

namespace host {

namespace {

// `struct tm` counts years from 1900 and months from 0.
HostLocalTime FromTm(const struct tm& local) {
  return {local.tm_year + 1900,
          local.tm_mon + 1,
          local.tm_mday,
          local.tm_hour,
          local.tm_min,
          local.tm_sec,
          0};
}

}  // namespace

HostTime HostNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return {int64_t(now.tv_sec), int64_t(now.tv_nsec)};
}

HostLocalTime HostLocalNow() {
  struct timeval now {};
  gettimeofday(&now, nullptr);
  struct tm local {};
  localtime_r(&now.tv_sec, &local);
  HostLocalTime time = FromTm(local);
  // Taken from the same reading as the second, so that both belong to one moment.
  time.microseconds = int(now.tv_usec);
  return time;
}

HostLocalTime HostLocalTimeOf(int64_t seconds) {
  time_t time = time_t(seconds);
  struct tm local {};
  localtime_r(&time, &local);
  return FromTm(local);
}

}  // namespace host
