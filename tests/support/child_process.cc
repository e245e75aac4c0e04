#include "support/child_process.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "support/wine_mode.h"

pid_t StartChild(const ChildSetup& setup) {
  // What the child needs is made before the fork, so that it only runs
  // system calls between fork and exec.
  // Under Wine the program is the Windows build, started by Wine's loader;
  // every other program of the build runs as it is.
  const bool wine = UnderWine() && !setup.as_built && setup.program == DATWACHT_BINARY;
  const std::string program = wine ? kWineLoader : setup.program;
  std::vector<std::string> environment;
  if (wine) environment.push_back("WINEDEBUG=-all");
  environment.insert(environment.end(), setup.environment.begin(), setup.environment.end());
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  if (wine) argv.push_back(const_cast<char*>(WineExe().c_str()));
  for (const std::string& argument : setup.arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    if (setup.input >= 0) dup2(setup.input, STDIN_FILENO);
    if (setup.output >= 0) dup2(setup.output, STDOUT_FILENO);
    if (setup.error >= 0) dup2(setup.error, STDERR_FILENO);
    if (setup.in_child && !setup.in_child()) _exit(125);
    if (!setup.cwd.empty() && chdir(setup.cwd.c_str()) != 0) _exit(126);
    // The child's copy of the entries lives until the exec.
    for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  return child;
}

int WaitForChild(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ReadToEnd(int handle) {
  std::string text;
  char buffer[65536];
  ssize_t got;
  while ((got = read(handle, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
    if (got > 0) text.append(buffer, size_t(got));
  close(handle);
  return text;
}

void MakePipe(int ends[2]) {
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
}
