// How a run ends: a run-time error, an interruption by Ctrl+C (SIGTERM and
// SIGHUP are taken alike), or the normal end. Each is raised where it
// happens and concluded in one place (ConcludeRun), which writes the German
// report and picks the exit status.
#pragma once

#include <csignal>
#include <cstdint>
#include <exception>
#include <string_view>

struct RunTimeError {
  int number;
  // Where it was raised, shown as the address "SSSS:OOOO".
  uint16_t segment;
  uint16_t offset;
};
struct RunInterrupted {};
struct RunEnded {
  int status;
};

// Ends the run with the report of error `number`; the address names the
// module and line of the caller.
[[noreturn]] void RaiseRunTimeError(int number, const char* file = __builtin_FILE(),
                                    unsigned line = __builtin_LINE());
// The normal end: files closed, no text. Status 1 is the syntax line's.
[[noreturn]] void EndRun(int status = 0);
// Ends the run with "*Unterbrochen*" when Ctrl+C was pressed since the last
// check; otherwise returns at once.
void BreakCheck();

// Installs the handler of Ctrl+C, SIGTERM and SIGHUP; it only sets flags.
void WatchForBreak();
// While a command runs, Ctrl+C also tells the command to stop; the run
// still ends at its next check.
void EnterCommand();
void LeaveCommand();
bool CommandBreakRequested();
// What the handler does for `signal_number`, callable from a test.
void RequestBreak(int signal_number = SIGINT);
// The last SIGTERM or SIGHUP received, or 0: the run ends with 128 + it.
int TerminationSignal();

// Turns the exception that ended the run into its report, closes every file
// and gives the exit status.
int ConcludeRun(std::exception_ptr ending);

// The message of a run-time error number, in code page 850.
std::string_view RunTimeErrorMessage(int number);
