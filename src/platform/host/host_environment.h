// What the host's environment tells the program at start.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The words of the command line after the program's own name, in UTF-8:
// on POSIX `argv` as the shell gave it; on Windows taken from the UTF-16
// command line, split as the C runtime splits `argv`, which holds them in
// the ANSI code page and loses every character that page lacks.
std::vector<std::string> HostCommandArguments(int argc, char** argv);
// The value of the environment variable `name`, if it is set.
std::optional<std::string> HostEnvironmentValue(const char* name);
// The user's home folder ($HOME, else the user database); empty if unknown.
std::string HostHomeFolder();
// The host's current directory with every link resolved; empty if unknown.
std::string HostCurrentDirectory();
// Whether the file name (the last part of COMSPEC) is the host's own
// command interpreter, which the built-in one stands in for as it does for
// COMMAND.COM: CMD.EXE on Windows, where COMSPEC always names it; none on
// POSIX. Any letter case.
bool IsHostInterpreterName(std::string_view file_name);

}  // namespace host
