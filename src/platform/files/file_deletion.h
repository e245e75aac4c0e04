// Deletions by DOS name, each checked on the host first: a file the program
// holds open, one that is read-only, or one that is no longer the file that
// was read stays. Every failure raises its run-time error.
#pragma once

#include "common/text.h"
#include "platform/files/file_table.h"
#include "platform/read_ahead/read_ahead.h"

namespace files {

// A file that was read: missing: 53; held open by the program: 55; refused
// (read-only too): 75. Only while the name still names `judged` itself, not
// through a link (else 53), and while no other program has it open or
// locked (70).
void DeleteJudgedFile(const common::Text& name, const FileIdentity& judged);
// As DeleteJudgedFile, for a file the run wrote and read back as `written`:
// only while the name names that very file, not through a link (else 53).
void DeleteWrittenFile(const common::Text& name, const FileIdentity& written);

// While one stands, deletions follow one another with the reading ahead
// paused once for all of them: its threads are not woken and put to sleep
// again between two deletions.
class DeletionsTogether {
 private:
  read_ahead::ReadAheadPause pause_;
};

}  // namespace files
