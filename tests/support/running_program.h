// The built program as a process that runs while the test goes on, for
// scenarios that change the world in the middle of a run.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "support/run_program.h"

struct RunningProgram {
  pid_t pid = -1;
  int output = -1;  // read end of the pipe on its standard output
  int error = -1;   // the unnamed file its standard error goes to
};

// Starts build/datwacht (or `program`, a copy of it) as RunProgram does,
// but returns at once.
RunningProgram StartProgram(const std::vector<std::string>& arguments, const std::string& cwd = ".",
                            const std::vector<std::string>& environment = {},
                            const std::function<bool()>& in_child = {},
                            const std::string& program = DATWACHT_BINARY);
// Collects what it printed and waits for its end.
ProgramRun FinishProgram(RunningProgram& running);
