/*
 * Bounds the wait for a child process. FinishProgramWithin collects its output, kills it once the
 * time is up and takes its exit status, while EndsWithin only looks and leaves the child to be
 * waited for.
 */
#include "support/program_deadline.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/child_process.h"

ProgramRun FinishProgramWithin(RunningProgram& running, int seconds, bool* timed_out) {
  ProgramRun run;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  bool killed = false;
  for (;;) {
    pollfd waiting{running.output, POLLIN, 0};
    // The short wait lets the deadline be checked even while the program prints nothing.
    int ready = poll(&waiting, 1, 50);
    if (ready > 0) {
      char buffer[65536];
      ssize_t got = read(running.output, buffer, sizeof buffer);
      if (got <= 0) break;
      run.output.append(buffer, size_t(got));
    }
    if (!killed && std::chrono::steady_clock::now() > give_up) {
      // The loop goes on after the kill, so output still in the pipe is kept.
      kill(running.pid, SIGKILL);
      killed = true;
    }
  }
  close(running.output);
  run.status = WaitForChild(running.pid);
  if (running.error >= 0) {
    lseek(running.error, 0, SEEK_SET);
    run.error_output = ReadToEnd(running.error);
  }
  if (timed_out) *timed_out = killed;
  running = RunningProgram();
  return run;
}

bool EndsWithin(const RunningProgram& running, int seconds) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < give_up) {
    // With WNOHANG, waitid also returns 0 when no child has ended, leaving si_pid zero; WNOWAIT
    // keeps the status for FinishProgramWithin.
    siginfo_t info{};
    if (waitid(P_PID, id_t(running.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == running.pid)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}
