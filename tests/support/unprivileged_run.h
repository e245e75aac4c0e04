// Runs the built program as a user without any rights beyond everyone's,
// so that folders without write permission refuse it even when the tests
// run as root.
#pragma once

#include <string>
#include <vector>

#include "support/run_program.h"

// As RunProgram, but as the user "nobody" (group "nogroup", no other
// groups) when run as root, and as the present user otherwise. Status 125:
// the user could not be changed; 126: `cwd` could not be entered; 127: the
// program could not be started.
ProgramRun RunUnprivileged(const std::vector<std::string>& arguments, const std::string& cwd,
                           const std::vector<std::string>& environment = {});

// Lets everyone into the folders from `top` down to `path`, both included,
// so that the unprivileged user can reach a world made by root.
void OpenTheWayTo(const std::string& top, const std::string& path);
