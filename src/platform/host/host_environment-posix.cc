/*
 * Gives the program's arguments, environment values, home folder and current directory from the C
 * library's calls, with an empty result where there is none.
 */
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/host/host_environment.h"

namespace host {

std::vector<std::string> HostCommandArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::optional<std::string> HostEnvironmentValue(const char* name) {
  if (const char* value = getenv(name)) return std::string(value);
  return std::nullopt;
}

std::string HostHomeFolder() {
  // An empty HOME counts as unset; the user database is asked then.
  if (const char* home = getenv("HOME"); home && *home) return home;
  if (const passwd* user = getpwuid(getuid()); user && user->pw_dir) return user->pw_dir;
  return {};
}

std::string HostCurrentDirectory() {
  std::string here;
  // Given no buffer, getcwd allocates one that the caller must free.
  if (char* cwd = getcwd(nullptr, 0)) {
    here = cwd;
    free(cwd);
  }
  return here;
}

bool IsHostInterpreterName(std::string_view) {
  return false;
}

}  // namespace host
