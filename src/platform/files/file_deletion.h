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
// As DeleteFile, for a file the run wrote and read back as `written`: only
// while the name names that very file, not through a link (else 53).
void DeleteWrittenFile(const Text& name, const FileIdentity& written);
