#include <signal.h>

#include "platform/host/host_signals.h"
#include "platform/run_end/break_flag.h"

namespace host {

namespace {

void OnInterrupt(int signal_number) {
  run_end::RequestBreak(signal_number);
}

}  // namespace

void WatchForBreak() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  // Ctrl+\ too: its core dump would lose the log's last lines and leave
  // the terminal as the key prompt set it.
  sigaction(SIGQUIT, &action, nullptr);
  // Another program's open of a file held for its deletion waits for it,
  // and kills nothing.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  signal(SIGIO, SIG_IGN);
}

}  // namespace host
