// Start-up: the banner, the deletion warning and the command line, which fix
// the scan folder, its drive and whether defective files are deleted.
#pragma once

#include <string_view>
#include <vector>

#include "common/run_state.h"
#include "common/version.h"

namespace app {

// The command tail as DOS hands it over: the arguments joined by single
// blanks, in CP850 ("?" for a character the code page lacks).
common::Text MakeCommandTail(const std::vector<std::string_view>& arguments);

// A word of kHelpWords as the only argument: the banner, the syntax line,
// the options, the exit statuses, the environment and where the manual is;
// "--version": banner line 2. Either ends the run with status 0 before
// anything is looked at. Any other command line returns.
void AnswerHelpOrVersion(const std::vector<std::string_view>& arguments);

// Prints the start-up lines and fixes ScanFolder, FolderDrive, DeleteMode,
// TestRun, NoKill, MoveFolder and CsvFile, or HostFolder for
// ReachHostFolder. A parameter after the folder, or a switch it does not
// know, ends the run with the
// syntax line (status 1).
void StartUp(common::RunSettings& settings, std::string_view command_tail);

// Once the DOS world has started, before anything is changed: a host folder
// given as the folder becomes the DOS folder of the drive that holds it,
// named in a line, as if typed; on no drive the run ends with a line that
// names the drives and the link that would give it one (status 100).
void ReachHostFolder(common::RunSettings& settings);
// Then a /move:
// folder that does not exist, or is the scan folder itself, ends the run
// with a line that says so (status 1). Otherwise MoveFolder becomes the
// folder's full DOS path.
void CheckMoveFolder(common::RunSettings& settings);

// As CheckMoveFolder, in the start directory: a /csv: file that lies in no
// existing folder, is a folder, is no name DOS takes, ends in .DAT as the
// state files do, or is the log or the work file ends the run with its own
// line (status 1).
void CheckCsvFile(const common::RunSettings& settings);

}  // namespace app
