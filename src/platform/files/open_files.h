// The table of open files, which the text files and the random files share:
// each open file's state, by its number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/file_table.h"
#include "platform/host/host_files.h"
#include "platform/read_ahead/read_ahead.h"
#include "platform/run_end/run_time_error.h"

namespace files {

enum class Mode { kClosed, kTextRead, kTextWrite, kRandom };

struct OpenFile {
  Mode mode = Mode::kClosed;
  host::HostFile file = host::HostFile::kNone;  // none with kRandom: a missing name, read as empty
  uint64_t device = 0;
  uint64_t inode = 0;
  bool on_device = false;         // a character or block device, or a pipe
  bool through_link = false;      // a random file's name was a symbolic link
  std::string start_folder_name;  // its host name there, when it lies in the start folder
  std::string pending;            // lines not yet written out
  std::string input;              // bytes read ahead for ReadLine
  size_t next = 0;                // first unread byte of `input`
  size_t fill = 0;                // how much the next read asks for
  bool input_ended = false;
  // A random file's length as its status gave it at the open, which FileLength
  // asks for next: the check costs one status call per file, not two.
  bool length_known = false;
  int64_t length = 0;
  host::HostTime changed;
  // A file written aside: where it lies until CommitTextFile gives it its
  // name (`final_name` in the same `aside_folder`), and their host paths.
  host::HostFolder aside_folder = host::HostFolder::kNone;
  std::string aside_name;
  std::string final_name;
  std::string aside_path;
  std::string final_path;
  // A random file that a read-ahead thread opened, looked at and read: no
  // host file is open, and its tail is here.
  bool ahead = false;
  int64_t ahead_offset = 0;
  size_t ahead_count = 0;
  char ahead_bytes[read_ahead::ReadAheadTail::kBytes];
};

// Every file, by its number less one; a closed one stays as kClosed.
extern std::vector<OpenFile> g_files;

// The open file of `file`, which must be open in `mode` (else 52).
OpenFile& FileOf(common::FileNumber file, Mode mode);
// Puts `opened` in the first free place; `known`: the open file's status,
// taken already.
common::FileNumber Register(OpenFile opened, const host::HostStatus* known = nullptr);
// The error of a failed read or write of `file`.
run_end::RunTimeErrorNumber TransferError(const OpenFile& file, host::HostError error);

}  // namespace files
