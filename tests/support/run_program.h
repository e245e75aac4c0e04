// Runs the built program as a process and collects what it printed.
#pragma once

#include <string>
#include <vector>

struct ProgramRun {
  std::string output;  // standard output, redirected to a pipe
  int status = -1;     // exit status, or 128 + signal
};

// Runs build/datwacht with `arguments` in the host folder `cwd`; `environment`
// entries ("NAME=value") are added to the current environment.
ProgramRun RunProgram(const std::vector<std::string>& arguments, const std::string& cwd = ".",
                      const std::vector<std::string>& environment = {});
