#include "platform/run_end/break_flag.h"

#include <atomic>
#include <csignal>

namespace run_end {

namespace {

std::atomic<bool> g_break{false};
std::atomic<bool> g_in_command{false};
std::atomic<bool> g_command_break{false};
std::atomic<int> g_termination{0};

}  // namespace

// A break during a command also stops the command, and the run ends at its
// next check all the same: nothing is judged on a listing cut short. Every
// signal the host hands over but Ctrl+C's asks the process to end.
void RequestBreak(int signal_number) {
  if (signal_number != SIGINT) g_termination.store(signal_number);
  if (g_in_command.load()) g_command_break.store(true);
  g_break.store(true);
}

int TerminationSignal() {
  return g_termination.load();
}

// A break is rare and the check runs many times per file: it looks at the
// flag before it takes it, and a command's flags need no full fences.
void BreakCheck() {
  if (g_break.load(std::memory_order_relaxed) && g_break.exchange(false)) throw RunInterrupted{};
}

bool BreakPending() {
  return g_break.load(std::memory_order_relaxed);
}

void EnterCommand() {
  g_command_break.store(false, std::memory_order_relaxed);
  g_in_command.store(true, std::memory_order_release);
}

void LeaveCommand() {
  g_in_command.store(false, std::memory_order_relaxed);
  g_command_break.store(false, std::memory_order_release);
}

bool CommandBreakRequested() {
  return g_command_break.load();
}

}  // namespace run_end
