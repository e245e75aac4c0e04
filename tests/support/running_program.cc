/*
 * Splits a run in two: StartProgram wires the child to a pipe and an unnamed file, and
 * FinishProgram reads both and takes the status.
 */
#include "support/running_program.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

#include "support/child_process.h"

RunningProgram StartProgram(const std::vector<std::string>& arguments, const std::string& cwd,
                            const std::vector<std::string>& environment,
                            const std::function<bool()>& in_child, const std::string& program) {
  int pipe_ends[2];
  MakePipe(pipe_ends);
  int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (nothing < 0) throw std::runtime_error("cannot open /dev/null");
  // A file, not a pipe: what Wine writes there can never hold the program up.
  int error = open("/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (error < 0) throw std::runtime_error("cannot make a file for standard error");
  ChildSetup setup;
  setup.program = program;
  setup.arguments = arguments;
  setup.cwd = cwd;
  setup.environment = environment;
  setup.input = nothing;
  setup.output = pipe_ends[1];
  setup.error = error;
  setup.in_child = in_child;
  pid_t child = StartChild(setup);
  close(nothing);
  // While the test held this write end too, reading the pipe would never come to its end.
  close(pipe_ends[1]);
  return RunningProgram{child, pipe_ends[0], error};
}

ProgramRun FinishProgram(RunningProgram& running) {
  ProgramRun run;
  // Read before the wait: a program that fills the pipe blocks until someone reads, and would
  // never end.
  run.output = ReadToEnd(running.output);
  run.status = WaitForChild(running.pid);
  if (running.error >= 0) {
    // The child shares this file offset, which stands behind what it wrote.
    lseek(running.error, 0, SEEK_SET);
    run.error_output = ReadToEnd(running.error);
  }
  // Back to -1, so the spent handles are not used twice.
  running = RunningProgram();
  return run;
}
