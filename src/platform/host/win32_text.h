// For the Win32 side only: host names are UTF-16 at the Win32 calls and
// UTF-8 in the program's strings; file times count 100 ns since 1601.
// The program's host paths put '/' between names on every host ("C:/KAZAA"),
// so that they are taken apart alike; Windows gets its backslashes here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/host_clock.h"
#include "platform/host/win32_error.h"

namespace host {

// A byte that is no UTF-8 becomes U+FFFD, and so does a lone surrogate in a
// name on the way back: such a name cannot be opened again by its bytes.
std::wstring WideOf(std::string_view utf8);
std::string Utf8Of(std::wstring_view wide);

// The words after the program's name in a command line as Windows gives it
// (GetCommandLineW), split by Windows' rules for quotes and backslashes, in
// UTF-8; nothing when Windows cannot split it.
std::optional<std::vector<std::string>> ArgumentsOfCommandLine(const wchar_t* command_line);

// A host path for a Win32 call: backslashes, and a drive path in the "\\?\"
// form when it is long, which lifts the limit of 260 characters, or when
// Win32 would take a name in it for another (a trailing blank or dot, a
// device name such as CON.DAT), so that the name is the one listed.
std::wstring WidePathOf(std::string_view path);
// A path from Windows as the program holds it: '/' between names, no "\\?\".
std::string HostPathFromWide(std::wstring_view path);

HostTime HostTimeOf(const FILETIME& time);
FILETIME FileTimeOf(int64_t seconds);

}  // namespace host
