// Files opened for random access, as the check opens each state file: its
// length, its time and blocks of it, from the file's number in the table
// of open files.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/text.h"
#include "platform/files/file_table.h"

namespace files {

// For reading only. A missing name is not created: it reads as an empty
// file, so a stale listing never litters a folder with empty files. A name
// that is no regular file (a device, a pipe, a socket, also behind a link)
// is never opened and reads as empty too.
// The check's turn of the next listed file: what the reading ahead opened
// and read of it shortly before, when it did (WasReadAhead), else opened
// now.
common::FileNumber OpenRandom(const common::Text& name);
// As OpenRandom, but opened now, whatever was read ahead, and outside the
// turns: what is deleted is judged on what it holds then.
common::FileNumber OpenRandomAgain(const common::Text& name);
bool WasReadAhead(common::FileNumber file);

int64_t FileLength(common::FileNumber file);
// When a file was last written, in local time to the second.
struct FileStamp {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
// A random file's, from its status at the open; false for a name read as
// empty.
bool FileStampOf(common::FileNumber file, FileStamp* stamp);
// `count` bytes from `position` (counted from 1) into `block`, whose room is
// used again: no allocation per file. Zero bytes past the end.
void ReadBlock(common::FileNumber file, int64_t position, size_t count, common::Text& block);

}  // namespace files
