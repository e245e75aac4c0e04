#include "platform/host/host_keyboard.h"
#include "platform/host/win32_error.h"
#include "platform/run_end/break_flag.h"

namespace host {

namespace {

HANDLE ConsoleInput() {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (!input || input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode)) return nullptr;
  return input;
}

// A shift or lock key alone is no key press, as at the DOS prompt.
bool IsKeyPress(const INPUT_RECORD& record) {
  if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) return false;
  switch (record.Event.KeyEvent.wVirtualKeyCode) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
      return false;
    default:
      return true;
  }
}

// A console close asks the process to end (host_signals-win32.cc); it ends
// a wait within this time.
constexpr DWORD kLookInterval = 20;

}  // namespace

void DiscardTypeAhead() {
  if (HANDLE input = ConsoleInput()) FlushConsoleInputBuffer(input);
}

// With processed input off, Ctrl+C reaches the program as a key, not as a
// break: in the pause it is typed ahead and dropped, in the wait it counts.
void WaitForKey() {
  HANDLE input = ConsoleInput();
  if (!input) return;
  DWORD saved = 0;
  GetConsoleMode(input, &saved);
  SetConsoleMode(input,
                 saved & ~DWORD(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                ENABLE_MOUSE_INPUT | ENABLE_WINDOW_INPUT));
  for (DWORD paused = 0; paused < 300 && run_end::TerminationSignal() == 0; paused += kLookInterval)
    Sleep(kLookInterval);
  FlushConsoleInputBuffer(input);
  while (run_end::TerminationSignal() == 0) {
    DWORD waited = WaitForSingleObject(input, kLookInterval);
    if (waited == WAIT_TIMEOUT) continue;
    if (waited != WAIT_OBJECT_0) break;
    INPUT_RECORD record{};
    DWORD got = 0;
    if (!ReadConsoleInputW(input, &record, 1, &got)) break;
    if (got == 1 && IsKeyPress(record)) break;
  }
  SetConsoleMode(input, saved);
}

}  // namespace host
