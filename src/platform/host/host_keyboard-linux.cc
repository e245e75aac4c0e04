#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "platform/host/host_keyboard.h"
#include "platform/run_end/break_flag.h"

namespace host {

namespace {

// The signals that end the run; each ends the pause or the wait at once.
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGQUIT};

volatile sig_atomic_t g_stop_asked = 0;

void OnStop(int) {
  g_stop_asked = 1;
}

// Ctrl+Z in the wait: the terminal goes back to its own settings while the
// process is stopped, as the shell and the programs run meanwhile expect
// them, and the wait takes its own again once the process goes on. The
// stop comes from the system's own action, so the shell sees an ordinary
// stopped job. A process that no shell could continue (an orphaned group)
// is not stopped at all and goes on waiting.
void StopWithTerminalGivenBack(const termios& saved, const termios& raw) {
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &plain, &ours);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  raise(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // stops here, until SIGCONT
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

}  // namespace

void DiscardTypeAhead() {
  if (isatty(STDIN_FILENO)) tcflush(STDIN_FILENO, TCIFLUSH);
}

namespace {

// The pause before the wait: Ctrl+C in it is a key typed ahead, which waits
// and is dropped; Ctrl+Z stops the process as it would anywhere, the
// terminal still as it was. True when an end request came.
bool PauseBeforeTheKey(const sigset_t& before) {
  sigset_t in_pause = before;
  sigaddset(&in_pause, SIGINT);
  sigdelset(&in_pause, SIGTSTP);
  for (int ending : kEndingSignals) sigdelset(&in_pause, ending);
  timespec pause{0, 300 * 1000 * 1000};
  bool ended = run_end::TerminationSignal() != 0 ||
               (ppoll(nullptr, 0, &pause, &in_pause) < 0 && errno == EINTR);
  sigset_t ctrl_c;
  sigemptyset(&ctrl_c);
  sigaddset(&ctrl_c, SIGINT);
  timespec now{0, 0};
  while (sigtimedwait(&ctrl_c, nullptr, &now) == SIGINT) {
  }
  return ended;
}

// The wait itself, the terminal raw: a key, a hangup or a signal ends it;
// Ctrl+Z only holds it.
void WaitWithTheTerminalRaw(const termios& saved, const sigset_t& before) {
  termios raw = saved;
  raw.c_lflag &= ~tcflag_t(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  struct sigaction on_stop {};
  on_stop.sa_handler = OnStop;
  sigemptyset(&on_stop.sa_mask);
  struct sigaction stop_before {};
  sigaction(SIGTSTP, &on_stop, &stop_before);
  g_stop_asked = 0;
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);  // also discards what was typed ahead
  sigset_t in_wait = before;
  sigdelset(&in_wait, SIGINT);
  sigdelset(&in_wait, SIGTSTP);
  for (int ending : kEndingSignals) sigdelset(&in_wait, ending);
  pollfd key{STDIN_FILENO, POLLIN, 0};
  for (;;) {
    int ready = ppoll(&key, 1, nullptr, &in_wait);
    if (ready > 0) {
      char typed;
      [[maybe_unused]] ssize_t got = read(STDIN_FILENO, &typed, 1);
    } else if (ready < 0 && errno == EINTR && g_stop_asked && run_end::TerminationSignal() == 0) {
      g_stop_asked = 0;
      StopWithTerminalGivenBack(saved, raw);
      continue;
    }
    break;
  }
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  // A Ctrl+Z that came after the wait stops the process once the terminal
  // is given back.
  sigaction(SIGTSTP, &stop_before, nullptr);
}

}  // namespace

// The signals the run takes are held back outside the two waits, so that
// none comes between a look at the flags and the wait and is missed: each
// wait lets them in for exactly its own time.
void WaitForKey() {
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
  sigset_t taken;
  sigemptyset(&taken);
  sigaddset(&taken, SIGINT);
  sigaddset(&taken, SIGTSTP);
  for (int ending : kEndingSignals) sigaddset(&taken, ending);
  sigset_t before;
  sigprocmask(SIG_BLOCK, &taken, &before);
  if (!PauseBeforeTheKey(before)) WaitWithTheTerminalRaw(saved, before);
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace host
