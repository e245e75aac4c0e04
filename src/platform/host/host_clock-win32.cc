#include "platform/host/host_clock.h"
#include "platform/host/win32_text.h"

namespace host {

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
  // The zone's rules of today; SystemTimeToTzSpecificLocalTimeEx would
  // take those of that year, but Wine has no such function.
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) local = utc;
  return FromSystemTime(local);
}

}  // namespace host
