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
#include <string>

#include "support/child_process.h"
#include "support/program_deadline.h"

namespace {

constexpr std::string_view kKeyPrompt = "Beliebige Taste zum Fortsetzen";

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// In the session leader, once it holds the terminal: the program goes on
// in a process group of its own in the terminal's foreground, as a shell
// with job control starts it, so that a stop signal does stop it (in an
// orphaned group it would not). The leader waits for it as the shell does
// and ends with its status.
bool StartAsJob() {
  pid_t job = fork();
  if (job < 0) return false;
  if (job == 0) {
    setpgid(0, 0);
    signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(STDIN_FILENO, getpid());
    signal(SIGTTOU, SIG_DFL);
    return true;
  }
  setpgid(job, job);
  int status = 0;
  for (;;) {
    if (waitpid(job, &status, 0) < 0) {
      if (errno == EINTR) continue;
      _exit(125);
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }
}

// Whether process `pid` stands stopped by a signal.
bool IsStopped(pid_t pid) {
  std::string path = "/proc/" + std::to_string(pid) + "/stat";
  int handle = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (handle < 0) return false;
  char text[512];
  ssize_t got = read(handle, text, sizeof text - 1);
  close(handle);
  if (got <= 0) return false;
  text[got] = '\0';
  // The state follows the name in parentheses, which may hold anything.
  const char* end = strrchr(text, ')');
  return end && end[1] == ' ' && end[2] == 'T';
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
  const bool as_job = options.stop_at_prompt;
  setup.in_child = [as_job] {
    return setsid() >= 0 && ioctl(STDIN_FILENO, TIOCSCTTY, 0) == 0 && (!as_job || StartAsJob());
  };
  pid_t child = StartChild(setup);
  close(slave);

  TerminalRun run;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(kHungAfterSeconds);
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
          if (options.prompt_signal != 0 || options.stop_at_prompt)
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
    // Ctrl+Z goes to the terminal's foreground group, which is the program's.
    if (options.stop_at_prompt && prompt_shown && !run.stopped && now >= next_key) {
      pid_t job = tcgetpgrp(master);
      if (job <= 0 || write(master, "\x1a", 1) != 1) break;
      while (!IsStopped(job) && std::chrono::steady_clock::now() < give_up) usleep(10 * 1000);
      run.stopped = IsStopped(job);
      termios meanwhile{};
      run.settings_kept_while_stopped =
          run.stopped && tcgetattr(master, &meanwhile) == 0 && SameSettings(before, meanwhile);
      kill(job, SIGCONT);
      continue;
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
