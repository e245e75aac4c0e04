#include "support/running_program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

RunningProgram StartProgram(const std::vector<std::string>& arguments, const std::string& cwd) {
  // Everything the child needs is made before the fork.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(DATWACHT_BINARY));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    dup2(pipe_ends[1], STDOUT_FILENO);
    dup2(nothing, STDIN_FILENO);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    execv(DATWACHT_BINARY, argv.data());
    _exit(127);
  }
  close(nothing);
  close(pipe_ends[1]);
  return RunningProgram{child, pipe_ends[0]};
}

ProgramRun FinishProgram(RunningProgram& running) {
  ProgramRun run;
  char buffer[65536];
  ssize_t got;
  while ((got = read(running.output, buffer, sizeof buffer)) > 0)
    run.output.append(buffer, size_t(got));
  close(running.output);
  int status = 0;
  waitpid(running.pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  running = RunningProgram();
  return run;
}
