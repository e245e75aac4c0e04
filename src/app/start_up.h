// Start-up: the banner, the deletion warning and the command line, which fix
// the scan folder, its drive and whether defective files are deleted.
#pragma once

#include <string_view>
#include <vector>

#include "common/run_state.h"
#include "common/version.h"

// The command tail as DOS hands it over: the arguments joined by single
// blanks, in CP850 ("?" for a character the code page lacks).
Text MakeCommandTail(const std::vector<std::string_view>& arguments);

// Prints the start-up lines and fixes ScanFolder, FolderDrive and
// DeleteMode. A parameter after the folder ends the run with the syntax line.
void StartUp(RunState& run, std::string_view command_tail);
