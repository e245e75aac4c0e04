// A folder the run works in is on its drive: one whose way leads through a
// link out of its drive's folder is not followed there, and the run ends
// before anything changes, saying where it leads and how to give that
// place a drive letter of its own.
#pragma once

#include "common/run_state.h"

namespace app {

// The /move: folder: status 1, as for one that cannot be used.
void RequireMoveFolderOnItsDrive(const common::RunSettings& settings);
// The scan folder: status 100, as for one that does not exist.
void RequireScanFolderOnItsDrive(const common::RunSettings& settings);

}  // namespace app
