#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "platform/break_flag.h"
#include "platform/host/host_keyboard.h"

void DiscardTypeAhead() {
  if (isatty(STDIN_FILENO)) tcflush(STDIN_FILENO, TCIFLUSH);
}

// The signals the run takes are held back outside the two waits below, so
// that none comes between a look at the flags and the wait and is missed:
// each wait lets them in for exactly its own time.
void WaitForKey() {
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
  sigset_t taken;
  sigemptyset(&taken);
  sigaddset(&taken, SIGINT);
  sigaddset(&taken, SIGTERM);
  sigaddset(&taken, SIGHUP);
  sigset_t before;
  sigprocmask(SIG_BLOCK, &taken, &before);

  // Ctrl+C in the pause is a key typed ahead: it waits and is dropped.
  sigset_t in_pause = before;
  sigaddset(&in_pause, SIGINT);
  sigdelset(&in_pause, SIGTERM);
  sigdelset(&in_pause, SIGHUP);
  timespec pause{0, 300 * 1000 * 1000};
  bool ended =
      TerminationSignal() != 0 || (ppoll(nullptr, 0, &pause, &in_pause) < 0 && errno == EINTR);
  sigset_t ctrl_c;
  sigemptyset(&ctrl_c);
  sigaddset(&ctrl_c, SIGINT);
  timespec now{0, 0};
  while (sigtimedwait(&ctrl_c, nullptr, &now) == SIGINT) {
  }

  if (!ended) {
    termios raw = saved;
    raw.c_lflag &= ~tcflag_t(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);  // also discards what was typed ahead
    sigset_t in_wait = before;
    sigdelset(&in_wait, SIGINT);
    sigdelset(&in_wait, SIGTERM);
    sigdelset(&in_wait, SIGHUP);
    pollfd key{STDIN_FILENO, POLLIN, 0};
    // A key, a hangup or a signal ends the wait.
    if (ppoll(&key, 1, nullptr, &in_wait) > 0) {
      char typed;
      [[maybe_unused]] ssize_t got = read(STDIN_FILENO, &typed, 1);
    }
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
}
