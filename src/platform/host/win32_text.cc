#include "platform/host/win32_text.h"

#include <shellapi.h>

#include <climits>

namespace host {

namespace {

// The FILETIME of 1970-01-01 00:00 UTC.
constexpr int64_t kUnixEpochTicks = 116444736000000000;
constexpr int64_t kTicksPerSecond = 10000000;

// A device name that Win32 finds in any folder: the part before the first
// dot, trailing blanks left out, as CON, AUX, NUL, PRN, COM1 or LPT1.
bool IsDeviceName(std::wstring_view name) {
  name = name.substr(0, name.find(L'.'));
  while (!name.empty() && name.back() == L' ') name.remove_suffix(1);
  auto upper = [](wchar_t c) { return c >= L'a' && c <= L'z' ? wchar_t(c - L'a' + L'A') : c; };
  std::wstring base;
  for (wchar_t c : name) base += upper(c);
  if (base == L"CON" || base == L"AUX" || base == L"NUL" || base == L"PRN" || base == L"CONIN$" ||
      base == L"CONOUT$")
    return true;
  // COM0 to COM9 and LPT0 to LPT9, and with a superscript digit.
  if (base.size() != 4 || !(base.starts_with(L"COM") || base.starts_with(L"LPT"))) return false;
  wchar_t digit = base[3];
  return (digit >= L'0' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' ||
         digit == L'\u00B3';
}

// Whether Win32 would take a name of `path` for another one: a trailing
// blank or dot is dropped, and a device name opens the device. A path with
// "." or ".." in it is left to Windows, which resolves them.
bool WindowsWouldChange(std::wstring_view path) {
  bool changed = false;
  for (size_t start = 3; start <= path.size();) {
    size_t stop = path.find(L'\\', start);
    if (stop == std::wstring_view::npos) stop = path.size();
    std::wstring_view name = path.substr(start, stop - start);
    if (name.empty() && stop == path.size()) break;  // a folder's closing backslash
    if (name.empty() || name == L"." || name == L"..") return false;
    if (name.back() == L' ' || name.back() == L'.' || IsDeviceName(name)) changed = true;
    start = stop + 1;
  }
  return changed;
}

}  // namespace

std::wstring WideOf(std::string_view utf8) {
  if (utf8.empty() || utf8.size() > size_t(INT_MAX)) return {};
  int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::wstring wide(size_t(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), size);
  return wide;
}

std::string Utf8Of(std::wstring_view wide) {
  if (wide.empty() || wide.size() > size_t(INT_MAX)) return {};
  int size =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(size_t(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), utf8.data(), size, nullptr,
                      nullptr);
  return utf8;
}

std::optional<std::vector<std::string>> ArgumentsOfCommandLine(const wchar_t* command_line) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(command_line, &count);
  if (!words) return std::nullopt;
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(Utf8Of(words[i]));
  LocalFree(words);
  return arguments;
}

std::wstring WidePathOf(std::string_view path) {
  std::wstring wide = WideOf(path);
  for (wchar_t& c : wide)
    if (c == L'/') c = L'\\';
  // Below the limit, with room for an 8.3 name, a path stays as it is, so
  // that Windows still takes "." and ".." in it.
  constexpr size_t kRoomy = MAX_PATH - 13;
  bool drive_path = wide.size() >= 3 && wide[1] == L':' && wide[2] == L'\\';
  // A name as the program holds it, from a folder's reading, is opened as
  // it is: "Q.DAT " is not "Q.DAT", and "CON.DAT" is a file.
  if (drive_path && (wide.size() > kRoomy || WindowsWouldChange(wide))) wide.insert(0, L"\\\\?\\");
  return wide;
}

std::string HostPathFromWide(std::wstring_view path) {
  if (path.starts_with(L"\\\\?\\UNC\\")) {
    std::wstring shared = L"\\\\" + std::wstring(path.substr(8));
    return HostPathFromWide(shared);
  }
  if (path.starts_with(L"\\\\?\\")) path.remove_prefix(4);
  std::string utf8 = Utf8Of(path);
  for (char& c : utf8)
    if (c == '\\') c = '/';
  return utf8;
}

HostTime HostTimeOf(const FILETIME& time) {
  int64_t ticks =
      int64_t((uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime) - kUnixEpochTicks;
  int64_t seconds = ticks / kTicksPerSecond;
  int64_t rest = ticks % kTicksPerSecond;
  if (rest < 0) {
    rest += kTicksPerSecond;
    --seconds;
  }
  return {seconds, rest * 100};
}

FILETIME FileTimeOf(int64_t seconds) {
  // Before 1601 there is no FILETIME; the program never asks for one.
  int64_t ticks = seconds > -kUnixEpochTicks / kTicksPerSecond
                      ? seconds * kTicksPerSecond + kUnixEpochTicks
                      : 0;
  return {DWORD(uint64_t(ticks) & 0xFFFFFFFF), DWORD(uint64_t(ticks) >> 32)};
}

}  // namespace host
