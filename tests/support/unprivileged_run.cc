#include "support/unprivileged_run.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

ProgramRun RunUnprivileged(const std::vector<std::string>& arguments, const std::string& cwd,
                           const std::vector<std::string>& environment) {
  uid_t user = 65534;
  gid_t group_id = 65534;
  if (const passwd* nobody = getpwnam("nobody")) user = nobody->pw_uid;
  if (const struct group* nogroup = getgrnam("nogroup")) group_id = nogroup->gr_gid;

  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    dup2(pipe_ends[1], STDOUT_FILENO);
    int nothing = open("/dev/null", O_RDONLY);
    dup2(nothing, STDIN_FILENO);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    // Groups first: once the user is changed, nothing may be changed back.
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setresgid(group_id, group_id, group_id) != 0 ||
         setresuid(user, user, user) != 0))
      _exit(125);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(DATWACHT_BINARY));
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(DATWACHT_BINARY, argv.data());
    _exit(127);
  }
  close(pipe_ends[1]);
  ProgramRun run;
  char buffer[65536];
  ssize_t got;
  while ((got = read(pipe_ends[0], buffer, sizeof buffer)) > 0)
    run.output.append(buffer, size_t(got));
  close(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

void OpenTheWayTo(const std::string& top, const std::string& path) {
  if (!path.starts_with(top)) throw std::runtime_error(path + " is not below " + top);
  for (std::filesystem::path at = path; at.string().size() >= top.size() && at != at.parent_path();
       at = at.parent_path()) {
    struct stat info {};
    if (stat(at.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
      chmod(at.c_str(), info.st_mode | S_IRUSR | S_IXUSR | S_IRGRP | S_IXGRP | S_IROTH | S_IXOTH);
  }
}
