// A started program that may hang on the old behaviour (an open that waits
// for ever): it is killed when it has not ended in time, so that a test
// fails instead of hanging.
#pragma once

#include "support/running_program.h"

// How long a run may take before a test takes it for hung: an upper bound
// only, generous enough for a machine busy with other builds (and a run
// under Wine in a fresh prefix there), never a measure of speed.
inline constexpr int kHungAfterSeconds = 300;

// As FinishProgram, but after `seconds` the program is killed (status
// 128 + 9) and `timed_out` is set.
ProgramRun FinishProgramWithin(RunningProgram& running, int seconds, bool* timed_out = nullptr);

// Whether the program ended within `seconds`, without collecting it; what it
// printed stays in the pipe.
bool EndsWithin(const RunningProgram& running, int seconds);
