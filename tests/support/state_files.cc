#include "support/state_files.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace {

// Runs the generator without a shell, so backslashes and blanks pass as they
// are.
void RunGenerator(std::vector<std::string> arguments) {
  static const std::string kGenerator = DATWACHT_BUILD_DIR "/make_statefiles";
  arguments.insert(arguments.begin(), kGenerator);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    execv(kGenerator.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("make_statefiles failed for " + arguments[2]);
}

}  // namespace

void MakeStateFile(const std::string& host_path, const std::string& dos_path,
                   const std::vector<std::string>& options) {
  std::filesystem::create_directories(std::filesystem::path(host_path).parent_path());
  std::vector<std::string> arguments = {"file", host_path, "--path", dos_path};
  arguments.insert(arguments.end(), options.begin(), options.end());
  RunGenerator(arguments);
}

void MakeStateFolder(const std::string& host_dir, int count, const std::string& scan,
                     const std::vector<std::string>& options) {
  std::vector<std::string> arguments = {"folder", host_dir, "--count", std::to_string(count),
                                        "--scan", scan};
  arguments.insert(arguments.end(), options.begin(), options.end());
  RunGenerator(arguments);
}
