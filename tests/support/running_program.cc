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
  ChildSetup setup;
  setup.program = program;
  setup.arguments = arguments;
  setup.cwd = cwd;
  setup.environment = environment;
  setup.input = nothing;
  setup.output = pipe_ends[1];
  setup.in_child = in_child;
  pid_t child = StartChild(setup);
  close(nothing);
  close(pipe_ends[1]);
  return RunningProgram{child, pipe_ends[0]};
}

ProgramRun FinishProgram(RunningProgram& running) {
  ProgramRun run;
  run.output = ReadToEnd(running.output);
  run.status = WaitForChild(running.pid);
  running = RunningProgram();
  return run;
}
