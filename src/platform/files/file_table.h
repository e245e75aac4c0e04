// The open files of the DOS file services: opened by DOS name relative to
// the current drive and directory, in any letter case, handed out as numbers,
// read and written through buffers of their own. Every failure raises its
// run-time error; nothing is returned as a code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/run_state.h"
#include "common/text.h"

namespace files {

// A missing file raises 53.
common::FileNumber OpenTextRead(const common::Text& name);
// Creates the file, or empties an existing one.
common::FileNumber OpenTextWrite(const common::Text& name);
// A text file that takes the place of `name` only once it is whole: made
// new under a name of its own beside it, after the checks of OpenTextWrite,
// and given `name` by CommitTextFile. Closed before that, on any way out of
// a run, it goes again, and what has the name stays as it was.
common::FileNumber OpenTextWriteAside(const common::Text& name);
// Writes the file out, waits until it is on the disk, closes it and gives
// it its name, in one step replacing what had it: a link itself, never what
// it points to, a pipe, or one of a file's names, which keeps the others.
void CommitTextFile(common::FileNumber file);
// Which host file an open file is, kept past its close, so that a deletion
// takes only the file that was read. Inode 0: no file (a name read as empty).
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool through_link = false;  // its name was a symbolic link to it
  // A text file's host name in the start folder, where it was read by it.
  std::string start_folder_name;
};
FileIdentity IdentityOf(common::FileNumber file);

// One line of a text file opened for reading, without its line end: CR ends
// a line and takes a following LF; a lone LF stays in the line; NUL bytes
// are dropped; Ctrl+Z or the physical end ends the data. No data left: 62.
common::Text ReadLine(common::FileNumber file);
// The same into `line`, whose room is kept from line to line.
void ReadLine(common::FileNumber file, common::Text& line);
// True at the physical end or before a Ctrl+Z byte.
bool AtEndOfData(common::FileNumber file);

// The text and CR LF, buffered; a full disk raises 61.
void WriteLine(common::FileNumber file, std::string_view text);

// Hands a text file's buffered lines to the system now (a full disk: 61);
// a file that is not open for writing is no error.
void WritePendingLines(common::FileNumber file);
// As WritePendingLines, and waits until the system has them on the disk.
void PutLinesOnDisk(common::FileNumber file);

// How long a text file open for writing is, with what it holds buffered.
int64_t TextLength(common::FileNumber file);
// Drops what a text file open for writing holds beyond `length`, buffered
// or on the disk, and waits until the disk has it so. Never raises: it
// takes back what a failure made untrue, on the way to that failure's report.
void CutTextFile(common::FileNumber file, int64_t length);

// Writes out what is buffered; a file that is not open is no error.
void CloseFile(common::FileNumber file);
void CloseAllFiles();

// Whether the program has the host file open.
bool IsOpenHere(uint64_t device, uint64_t inode);

}  // namespace files
