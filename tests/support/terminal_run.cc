#include "support/terminal_run.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "support/child_process.h"

namespace {

constexpr std::string_view kKeyPrompt = "Beliebige Taste zum Fortsetzen";

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace

bool TerminalAvailable() {
  static const bool available = [] {
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return false;
    close(master);
    close(slave);
    return true;
  }();
  return available;
}

TerminalRun RunInTerminal(const std::vector<std::string>& arguments, const std::string& cwd,
                          const TerminalOptions& options) {
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
    throw std::runtime_error("openpty failed");
  // Typed keys and Ctrl+C are not echoed, and Ctrl+C does not throw away
  // output not yet read: the output is what the program wrote.
  termios before{};
  tcgetattr(slave, &before);
  before.c_lflag = (before.c_lflag & ~tcflag_t(ECHO | ECHOCTL)) | NOFLSH;
  if (options.echo) before.c_lflag |= ECHO;
  tcsetattr(slave, TCSANOW, &before);
  // The master is the test's side only; the slave becomes the program's
  // controlling terminal.
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  ChildSetup setup;
  setup.program = DATWACHT_BINARY;
  setup.arguments = arguments;
  setup.cwd = cwd;
  // Umlauts as UTF-8, whatever the test's own locale is.
  setup.environment = {"LC_ALL=C.UTF-8"};
  setup.environment.insert(setup.environment.end(), options.environment.begin(),
                           options.environment.end());
  setup.input = slave;
  setup.output = slave;
  setup.error = slave;
  setup.in_child = [] { return setsid() >= 0 && ioctl(STDIN_FILENO, TIOCSCTTY, 0) == 0; };
  pid_t child = StartChild(setup);
  close(slave);

  TerminalRun run;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  auto next_key = std::chrono::steady_clock::now();
  auto next_break = next_key;
  // Occurrences of the interrupt text in the output up to `searched`.
  int seen = 0;
  bool prompt_shown = false;
  size_t searched = 0;
  for (;;) {
    pollfd wait{master, POLLIN, 0};
    int ready = poll(&wait, 1, 50);
    if (ready > 0) {
      char buffer[4096];
      ssize_t got = read(master, buffer, sizeof buffer);
      // The end of the last writer shows as an error on the master.
      if (got <= 0 && !(got < 0 && errno == EINTR)) break;
      if (got > 0) {
        run.output.append(buffer, size_t(got));
        size_t from = run.output.size() - size_t(got);
        from = from > kKeyPrompt.size() ? from - kKeyPrompt.size() : 0;
        if (!prompt_shown && run.output.find(kKeyPrompt, from) != std::string::npos) {
          prompt_shown = true;
          if (options.prompt_signal != 0)
            next_key = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(options.prompt_signal_after_ms);
        }
      }
    }
    const auto now = std::chrono::steady_clock::now();
    if (now > give_up) {
      kill(child, SIGKILL);
      break;
    }
    const std::string& mark = options.interrupt_at;
    while (!mark.empty() && seen < options.interrupt_count) {
      size_t found = run.output.find(mark, searched);
      if (found == std::string::npos) {
        searched = run.output.size() >= mark.size() ? run.output.size() - mark.size() + 1 : 0;
        break;
      }
      searched = found + 1;
      if (++seen >= options.interrupt_count) break;
    }
    // A Ctrl+C that comes while a command runs belongs to the command, so
    // it is typed again until the run shows its key prompt.
    if (!mark.empty() && seen >= options.interrupt_count && now >= next_break && !prompt_shown) {
      if (options.interrupt_signal != 0 ? kill(child, options.interrupt_signal) == 0
                                        : write(master, "\x03", 1) == 1)
        run.interrupted = true;
      next_break = now + std::chrono::milliseconds(20);
    }
    // Keys typed before the prompt's pause ends are dropped; keep typing.
    if (prompt_shown && now >= next_key) {
      if (options.prompt_signal != 0)
        kill(child, options.prompt_signal);
      else if (write(master, "x", 1) != 1)
        break;
      next_key = now + std::chrono::milliseconds(100);
    }
  }
  run.status = WaitForChild(child);
  termios after{};
  run.settings_kept = tcgetattr(master, &after) == 0 && SameSettings(before, after);
  close(master);
  return run;
}
