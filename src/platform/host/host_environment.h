// What the host's environment tells the program at start.
#pragma once

#include <optional>
#include <string>

// The value of the environment variable `name`, if it is set.
std::optional<std::string> HostEnvironmentValue(const char* name);
// The user's home folder ($HOME, else the user database); empty if unknown.
std::string HostHomeFolder();
// The host's current directory with every link resolved; empty if unknown.
std::string HostCurrentDirectory();
