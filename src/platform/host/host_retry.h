// The two ways a host call that a signal cut short is made again. Every
// such call site chooses one of them by name.
#pragma once

#include "platform/host/host_error.h"
#include "platform/run_end/break_flag.h"

namespace host {

// Made again while a signal cuts it short; Ctrl+C ends the run instead. For
// a call that may wait long, so that Ctrl+C is taken while it waits.
template <typename Call>
HostError RetryingHostCall(const Call& call) {
  for (;;) {
    HostError error = call();
    if (error != HostError::kInterrupted) return error;
    run_end::BreakCheck();
  }
}

// Made again while a signal cuts it short, and Ctrl+C never ends the run
// here: for a call that must finish what it began (a write half made, the
// rest of a file read), or that the way out of an interrupted run makes.
// The run ends at its next check.
template <typename Call>
HostError RetryingHostCallThroughBreak(const Call& call) {
  for (;;) {
    HostError error = call();
    if (error != HostError::kInterrupted) return error;
  }
}

}  // namespace host
