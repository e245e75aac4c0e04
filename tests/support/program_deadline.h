// A started program that may hang on the old behaviour (an open that waits
// for ever): it is killed when it has not ended in time, so that a test
// fails instead of hanging.
#pragma once

#include "support/running_program.h"

// As FinishProgram, but after `seconds` the program is killed (status
// 128 + 9) and `timed_out` is set.
ProgramRun FinishProgramWithin(RunningProgram& running, int seconds, bool* timed_out = nullptr);

// Whether the program ended within `seconds`, without collecting it; what it
// printed stays in the pipe.
bool EndsWithin(const RunningProgram& running, int seconds);
