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
// Deletes the file `name` in `folder`; a link goes, not what it points to,
// or where the host cannot do that (Wine), nothing goes and kIsLink is given.
HostError DeleteHostName(HostFolder folder, const char* name);
// Deletes `file`, which was opened as `name` in the held `folder` and found
// to be the file wanted; with `link`, `name` is a symbolic link to it and
// only the link goes. On POSIX the name is first moved from the folder's
// handle into a folder of the program's own made beside it for the
// deletion, and goes only when it is the file (or link) wanted there;
// anything put at the name in the last moment goes back, with kNotFound
// (EndHostDeletions takes the folder away again); on Windows `file` goes
// through its own handle, with the right to delete, and a link through a handle on the link itself.
HostError DeleteHostFile(HostFolder folder, const char* name, HostFile file, bool link);
// What DeleteHostFile keeps for the folders it deletes in goes; every end of
// a run calls it, and the program's own end.
void EndHostDeletions();

// Gives the file `name` in `folder` the new host path `to`, never replacing
// what is there (kExists); on another file system kCrossDevice.
HostError RenameHostName(HostFolder folder, const char* name, const std::string& to);
// Moves `name` in `from` to `to_name` in the held `to`, never over what is
// there (kExists); on another file system kCrossDevice.
HostError MoveHostName(HostFolder from, const char* name, HostFolder to, const char* to_name);
// Makes the new file `path` for writing; one that exists gives kExists.
HostError CreateHostFile(const std::string& path, HostFile* file);
// The same for `name` in `folder`: whatever has the name already, a link to
// nothing or a pipe too, gives kExists and is neither opened nor changed.
HostError CreateHostFile(HostFolder folder, const char* name, HostFile* file);
// Gives the file `name` in `folder` the name `new_name` there in one step:
// what had that name (a file, a link itself, a pipe, one name of a file
// with others) is replaced at once and never written to, and there is no
// moment in which neither is there. A folder there is not replaced.
HostError ReplaceHostName(HostFolder folder, const char* name, const char* new_name);

// A new file in a held folder that has no name until NameHostFile gives it
// one, so that a copy not finished never stands under a name; where the
// host cannot make such a file, it has a temporary name of its own
// (`temporary`) until then.
struct HostNewFile {
  HostFile file = HostFile::kNone;
  std::string temporary;
};
HostError CreateNamelessHostFile(HostFolder folder, HostNewFile* made);
// Gives the new file `name` in `folder`, never over an existing one
// (kExists); named, it is no longer taken away by DiscardHostFile.
HostError NameHostFile(HostFolder folder, HostNewFile& made, const char* name);
// Closes a new file never named; its temporary name goes while it is still
// the file's own.
void DiscardHostFile(HostFolder folder, HostNewFile& made);
// Writes at `offset`, leaving no position behind.
HostError WriteHostFileAt(HostFile file, int64_t offset, std::string_view bytes, size_t* written);
HostError SetHostFileSize(HostFile file, int64_t size);
// Where the next WriteHostFile writes.
HostError SetHostFilePosition(HostFile file, int64_t offset);
// The next part of `file` from `offset` on that holds data, [`start`,
// `end`); `start` at the file's size: none. A host without holes in files
// gives the rest of the file.
HostError NextHostFileData(HostFile file, int64_t offset, int64_t* start, int64_t* end);

// Whether another program has `file` open or locked; `status` is the open
// file's. Only the file itself is asked, so the answer costs the same
// whatever else is locked. Where the answer is no, the others are kept out
// until the file is closed, as far as the host can.
bool HostFileHeldElsewhere(HostFile file, const HostStatus& status);
