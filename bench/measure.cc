// measure: runs one command and appends its cost to a result file.
//
//   measure RESULTFILE COMMAND [ARGS...]
//
// The command inherits standard input and output. One line is appended to
// RESULTFILE: wall seconds, user seconds, system seconds, peak resident KiB and
// the exit status (128 + signal when killed). The status of measure is the
// command's.

#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

double Seconds(const timeval& value) {
  return double(value.tv_sec) + double(value.tv_usec) / 1e6;
}

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: measure RESULTFILE COMMAND [ARGS...]\n");
    return 2;
  }
  double start = Now();
  pid_t child = fork();
  if (child < 0) {
    std::perror("measure: fork");
    return 2;
  }
  if (child == 0) {
    execvp(argv[2], argv + 2);
    std::perror("measure: exec");
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) {
    std::perror("measure: wait4");
    return 2;
  }
  double wall = Now() - start;
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  FILE* result = std::fopen(argv[1], "a");
  if (!result) {
    std::perror("measure: result file");
    return 2;
  }
  std::fprintf(result, "%.6f %.6f %.6f %ld %d\n", wall, Seconds(usage.ru_utime),
               Seconds(usage.ru_stime), usage.ru_maxrss, code);
  std::fclose(result);
  return code;
}
