// Ctrl+C and the end requests: the host's handler sets the flag, and the run
// ends at its next check with "*Unterbrochen*" (SIGTERM, SIGHUP and SIGQUIT
// are taken alike). Every layer may ask, the host boundary too, so this
// module uses no other part of the program.
#pragma once

#include <csignal>

namespace run_end {

// Thrown by BreakCheck; the application turns it into the report.
struct RunInterrupted {};

// Ends the run with "*Unterbrochen*" when Ctrl+C was pressed since the last
// check; otherwise returns at once.
void BreakCheck();
// Whether Ctrl+C or an end request came that no check has taken yet; for
// the program's other threads, which only stop for it.
bool BreakPending();

// While a command runs, Ctrl+C also tells the command to stop; the run
// still ends at its next check.
void EnterCommand();
void LeaveCommand();
bool CommandBreakRequested();
// What the host's handler (host_signals.h) does for `signal_number`,
// callable from a test.
void RequestBreak(int signal_number = SIGINT);
// The last SIGTERM, SIGHUP or SIGQUIT received, or 0: the run ends with 128 + it.
int TerminationSignal();

}  // namespace run_end
