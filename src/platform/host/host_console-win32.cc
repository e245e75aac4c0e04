#include <algorithm>

#include "platform/host/host_console.h"
#include "platform/host/win32_text.h"

namespace host {

// On a console the text arrives rendered as UTF-8 (HostTerminalTakesUtf8)
// and is handed over as UTF-16: every code page 850 glyph and the DOS
// glyphs of the control bytes show as on a UTF-8 terminal, whatever the
// console's code page, and no byte of a text reaches the console as a
// control. Redirected output gets the program's bytes as they are.

namespace {

bool IsConsole(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  DWORD mode = 0;
  // NUL is a character device too, but no console.
  return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_CHAR &&
         GetConsoleMode(handle, &mode);
}

HostError WriteConsoleText(HANDLE console, std::string_view utf8) {
  std::wstring wide = WideOf(utf8);
  std::wstring_view rest = wide;
  while (!rest.empty()) {
    // Older consoles take no more than about 64 KiB in one call.
    DWORD size = DWORD(std::min<size_t>(rest.size(), 8192));
    DWORD written = 0;
    if (!WriteConsoleW(console, rest.data(), size, &written, nullptr)) return LastHostError();
    if (written == 0) return HostError::kOther;
    rest.remove_prefix(written);
  }
  return HostError::kNone;
}

}  // namespace

bool HostInputIsTerminal() {
  return IsConsole(STD_INPUT_HANDLE);
}

bool HostOutputIsTerminal() {
  return IsConsole(STD_OUTPUT_HANDLE);
}

bool HostErrorOutputIsTerminal() {
  return IsConsole(STD_ERROR_HANDLE);
}

bool HostTerminalTakesUtf8() {
  return true;
}

namespace {

HostError WriteAll(DWORD which, bool to_console, std::string_view bytes) {
  HANDLE output = GetStdHandle(which);
  if (!output || output == INVALID_HANDLE_VALUE) return HostError::kNoDevice;
  if (to_console) return WriteConsoleText(output, bytes);
  while (!bytes.empty()) {
    DWORD size = DWORD(std::min<size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(output, bytes.data(), size, &written, nullptr)) return LastHostError();
    if (written == 0) return HostError::kDiskFull;
    bytes.remove_prefix(written);
  }
  return HostError::kNone;
}

}  // namespace

HostError WriteHostOutput(std::string_view bytes) {
  static const bool to_console = HostOutputIsTerminal();
  return WriteAll(STD_OUTPUT_HANDLE, to_console, bytes);
}

HostError WriteHostErrorOutput(std::string_view bytes) {
  static const bool to_console = HostErrorOutputIsTerminal();
  return WriteAll(STD_ERROR_HANDLE, to_console, bytes);
}

}  // namespace host
