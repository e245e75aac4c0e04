#include "platform/host/host_clock.h"
#include "platform/host/win32_text.h"

namespace {

HostLocalTime FromSystemTime(const SYSTEMTIME& local) {
  return {local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond, 0};
}

}  // namespace

HostTime HostNow() {
  FILETIME now{};
  GetSystemTimePreciseAsFileTime(&now);
  return HostTimeOf(now);
}

HostLocalTime HostLocalNow() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  HostLocalTime time = FromSystemTime(now);
  time.microseconds = now.wMilliseconds * 1000;
  return time;
}

HostLocalTime HostLocalTimeOf(int64_t seconds) {
  FILETIME file_time = FileTimeOf(seconds);
  SYSTEMTIME utc{}, local{};
  if (!FileTimeToSystemTime(&file_time, &utc)) return {};
  // The zone's rules of that year, as localtime_r applies them on POSIX.
  DYNAMIC_TIME_ZONE_INFORMATION zone{};
  if (GetDynamicTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID ||
      !SystemTimeToTzSpecificLocalTimeEx(&zone, &utc, &local)) {
    if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) local = utc;
  }
  return FromSystemTime(local);
}
