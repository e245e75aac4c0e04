// Deletions by DOS name, each checked on the host first: a file the program
// holds open, one that is read-only, or one that is no longer the file that
// was read stays. Every failure raises its run-time error.
#pragma once

#include "common/text.h"
#include "platform/files/file_table.h"

// Missing: 53; held open by the program: 55; refused (read-only too): 75.
void DeleteFile(const Text& name);
// As DeleteFile, for a file that was read: only while the name still names
// `judged` itself, not through a link (else 53), and while no other program
// has it open or locked (70).
void DeleteJudgedFile(const Text& name, const FileIdentity& judged);
// As DeleteJudgedFile, under the same checks, but the file goes into the
// existing DOS folder `folder` (ending in "\\"): by its own name, or when
// that is taken by its short name numbered (KAPUTT~1.DAT, ...). On another
// file system it is copied into a file that has no name until it was
// written to disk, read back and compared, and the original goes only
// then; a failure keeps the original, and no unfinished copy ever has a
// name.
// Gives the DOS name it got there. No free name: 58.
Text MoveJudgedFile(const Text& name, const FileIdentity& judged, const Text& folder);
// Holds the DOS folder `folder` for the moves of the run, so that every
// move ends in that very folder, wherever its path leads by then; missing:
// 76. MoveJudgedFile holds its folder itself when another is held.
void HoldMoveFolder(const Text& folder);
void ReleaseMoveFolder();
// The DOS name MoveJudgedFile would give `name` in `folder` now, for a run
// that moves nothing; nothing is changed. No free name: 58.
Text QuarantineNameFor(const Text& name, const Text& folder);
// As DeleteFile, for a file the run wrote and read back as `written`: only
// while the name names that very file, not through a link (else 53).
void DeleteWrittenFile(const Text& name, const FileIdentity& written);
