// Files on the host: opened, read, written, closed and deleted, by a host
// path or by a name inside a folder held open, and whether another program
// holds one. Paths and names are the host's own bytes, as in host_folders.h.
// A call that a signal cut short gives kInterrupted and may be made again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host/host_error.h"
#include "platform/host/host_folders.h"

namespace host {

// An open file; only the host side knows what stands behind the number.
enum class HostFile : intptr_t { kNone = -1 };
// A folder held open, so that its files are reached by name without the
// host walking the folder's whole path again. With kNone, a name is a path.
enum class HostFolder : intptr_t { kNone = -1 };

// kNone when the folder cannot be held.
HostFolder OpenHostFolder(const std::string& path);
void CloseHostFolder(HostFolder folder);
// The status of the folder held, wherever it stands now.
HostError StatusOfHostFolder(HostFolder folder, HostStatus* status);
// Whether `path` still leads to the folder held, by device and inode: a
// folder renamed, or a link put in its place, leads elsewhere.
bool PathLeadsToHostFolder(const std::string& path, HostFolder folder);

enum class HostReadOpen : uint8_t {
  kPlain,        // as any reader opens a file: a pipe may wait for its writer
  kNoWait,       // only a regular file, looked at before it is opened (anything
                 // else gives kNoDevice), which keeps its time of last access
                 // where the host lets it
  kNoWaitNoLink  // as kNoWait, and a symbolic link at the name gives kIsLink
};
// Opens `name` in `folder` for reading; `file` stays kNone on a failure.
// Under Wine, whose Unix links a Windows program sees as plain files, a
// kPlain name whose file lies elsewhere gives kIsLink.
// With kNoWait and kNoWaitNoLink, `status` gets the file's status where the
// host took it with the open (its kind kFile then), sparing a call.
HostError OpenHostFileToRead(HostFolder folder, const char* name, HostReadOpen how, HostFile* file,
                             HostStatus* status = nullptr);

// Opens `name` in `folder` for writing: a file is emptied, or with `append`
// written at its end; a missing one is made. Only a regular file or a
// device (which the system alone makes) with no other name is written, and
// the open never waits: a symbolic link (to a file, a folder or nothing), a
// pipe, a socket or a file with a second name is replaced by a new file put
// in its place, so that a stranger's entry never has the program write
// elsewhere; `replaced_link` says so. A link that the host cannot take away without
// what it points to (a Unix link under Wine) gives kIsLink, and nothing is
// written.
HostError OpenHostFileToWrite(HostFolder folder, const char* name, bool append, HostFile* file,
                              bool* replaced_link);

// `got` 0: the end of the file.
HostError ReadHostFile(HostFile file, char* bytes, size_t count, size_t* got);
// As ReadHostFile from `offset` (counted from 0), leaving no position behind.
HostError ReadHostFileAt(HostFile file, int64_t offset, char* bytes, size_t count, size_t* got);
// Some of `bytes`, perhaps not all; `written` 0 means no room.
HostError WriteHostFile(HostFile file, std::string_view bytes, size_t* written);
// What was written to `file` is on the disk, not only in the system's
// buffers.
HostError SyncHostFile(HostFile file);
// The file is closed also when an error is given.
HostError CloseHostFile(HostFile file);

HostError StatusOfHostFile(HostFile file, HostStatus* status);
// The status of `name` in `folder`, of a link itself where `follow_link` is
// false.
HostError StatHostName(HostFolder folder, const char* name, bool follow_link, HostStatus* status);
// `name` in `folder` is a file (no folder) that nobody may write: Wine shows
// it as read-only, and DOS refuses to write or delete it, whoever runs the
// program.
bool IsReadOnly(HostFolder folder, const char* name);
// `name` in `folder` is itself a symbolic link.
bool IsSymbolicLink(HostFolder folder, const char* name);
// Writes at `offset`, leaving no position behind.
HostError WriteHostFileAt(HostFile file, int64_t offset, std::string_view bytes, size_t* written);
HostError SetHostFileSize(HostFile file, int64_t size);
// Where the next WriteHostFile writes.
HostError SetHostFilePosition(HostFile file, int64_t offset);
// The next part of `file` from `offset` on that holds data, [`start`,
// `end`); `start` at the file's size: none. A host without holes in files
// gives the rest of the file.
HostError NextHostFileData(HostFile file, int64_t offset, int64_t* start, int64_t* end);

// Whether another program has `file` open or locked. Only the file itself
// is asked, so the answer costs the same whatever else is locked. Where the answer is no, the
// others are kept out until the file is closed, as far as the host can.
bool HostFileHeldElsewhere(HostFile file);

}  // namespace host
