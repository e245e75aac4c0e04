// Judged files moved into the quarantine of /move: instead of deleted,
// under the same checks as a deletion.
#pragma once

#include "common/text.h"
#include "platform/files/file_table.h"

namespace files {

// As DeleteJudgedFile, under the same checks, but the file goes into the
// existing DOS folder `folder` (ending in "\\"): by its own name, or when
// that is taken by its short name numbered (KAPUTT~1.DAT, ...). On another
// file system it is copied into a file that has no name until it was
// written to disk, read back and compared, and the original goes only
// then; a failure keeps the original, and no unfinished copy ever has a
// name.
// Gives the DOS name it got there. No free name: 58.
common::Text MoveJudgedFile(const common::Text& name, const FileIdentity& judged,
                            const common::Text& folder);
// Holds the DOS folder `folder` for the moves of the run, so that every
// move ends in that very folder, wherever its path leads by then; missing:
// 76. MoveJudgedFile holds its folder itself when another is held.
void HoldMoveFolder(const common::Text& folder);
// The DOS name MoveJudgedFile would give `name` in `folder` now, for a run
// that moves nothing; nothing is changed. No free name: 58.
common::Text QuarantineNameFor(const common::Text& name, const common::Text& folder);

}  // namespace files
