/*
 * Turns each request into a command line for the generator and waits for it to end, so the files
 * are there when the call returns. Any status but 0 becomes an exception.
 */
#include "support/state_files.h"

#include <filesystem>
#include <stdexcept>

#include "support/child_process.h"

namespace {

// Runs the generator without a shell, so backslashes and blanks pass as they
// are.
void RunGenerator(const std::vector<std::string>& arguments) {
  ChildSetup setup;
  setup.program = DATWACHT_BUILD_DIR "/make_statefiles";
  setup.arguments = arguments;
  // The message names the second argument, so callers must put the host path there, after the
  // "file" or "folder" word.
  if (WaitForChild(StartChild(setup)) != 0)
    throw std::runtime_error("make_statefiles failed for " + arguments[1]);
}

}  // namespace

void MakeStateFile(const std::string& host_path, const std::string& dos_path,
                   const std::vector<std::string>& options) {
  std::filesystem::create_directories(std::filesystem::path(host_path).parent_path());
  std::vector<std::string> arguments = {"file", host_path, "--path", dos_path};
  // The caller's options follow the fixed arguments, each as an argument of its own.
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
