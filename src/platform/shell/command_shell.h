// The built-in command interpreter: runs one DOS command line in the DOS
// world, sharing the current drive and directory with the program. A
// command that fails prints its German message; it never ends the run.
#pragma once

#include <vector>

#include "common/text.h"
#include "platform/shell/dir_columns.h"

namespace shell {

// A line of more than 124 bytes raises 5, as does a COMSPEC that named any
// interpreter but COMMAND.COM when the DOS world started. A "dir" in it
// lists for `reader`; every other command is alike for any reader.
void CommandShell(const common::Text& line, ListingReader reader = ListingReader::kAnyone);

// Whether "cd " + `folder` leads to the current folder of the current drive,
// taken apart and looked up as the built-in "cd" does it.
bool LeadsToCurrentFolder(const common::Text& folder);

// Whether the current folder of the current drive is the one the last "dir"
// listed; false when that "dir" named no folder.
bool InListedFolder();

// For tests: every line given to CommandShell is also appended to `sink`
// (nullptr: stop recording).
void RecordCommands(std::vector<common::Text>* sink);

}  // namespace shell
