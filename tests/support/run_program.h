// Runs the built program as a process and collects what it printed.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct ProgramRun {
  std::string output;        // standard output, redirected to a pipe
  std::string error_output;  // standard error, redirected to a file
  int status = -1;           // exit status, or 128 + signal
};

// Runs build/datwacht with `arguments` in the host folder `cwd`; `environment`
// entries ("NAME=value") are added to the current environment. `in_child`,
// when given, runs in the new process before it enters `cwd`; false
// from it ends the child with status 125.
ProgramRun RunProgram(const std::vector<std::string>& arguments, const std::string& cwd = ".",
                      const std::vector<std::string>& environment = {},
                      const std::function<bool()>& in_child = {});
