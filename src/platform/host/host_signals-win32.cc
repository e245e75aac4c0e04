#include <csignal>

#include "platform/host/host_signals.h"
#include "platform/host/win32_error.h"
#include "platform/run_end/break_flag.h"

namespace host {

namespace {

// Called on a thread of its own. Ctrl+C and Ctrl+Break are the run's
// break; closing the window, logging off and shutting down ask the process
// to end, as SIGTERM does. Windows ends the process once the handler
// returns from those, so it waits: the run closes its files, writes its
// log and exits within the seconds the system grants.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      run_end::RequestBreak(SIGINT);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      run_end::RequestBreak(SIGTERM);
      Sleep(INFINITE);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

// A closed pipe or a full disk is a failed write on Windows, never a
// signal, so there is nothing to ignore.
void WatchForBreak() {
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

}  // namespace host
