/*
 * Starts the program through StartProgram and hands the result straight to FinishProgram, so the
 * call returns only once the program has ended.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <unistd.h>

#include "support/child_process.h"
#include "support/running_program.h"

ProgramRun RunProgram(const std::vector<std::string>& arguments, const std::string& cwd,
                      const std::vector<std::string>& environment,
                      const std::function<bool()>& in_child) {
  RunningProgram running = StartProgram(arguments, cwd, environment, in_child);
  return FinishProgram(running);
}
