// Names in a folder changed: deleted, renamed, moved into another held
// folder, made for a new file, or given to a file made without one, so
// that a copy not yet whole never stands under a name. Paths and names are
// the host's own bytes, as in host_files.h, and a call that a signal cut
// short gives kInterrupted and may be made again.
#pragma once

#include <string>

#include "platform/host/host_error.h"
#include "platform/host/host_files.h"

namespace host {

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
// through its own handle, with the right to delete, and a link through a
// handle on the link itself.
HostError DeleteHostFile(HostFolder folder, const char* name, HostFile file, bool link);
// Gives back `file`, which DeleteHostFile has just deleted. The last close
// of a file without a name frees its space, which on a disk that discards
// freed blocks waits for the disk: on Linux a thread of the program's own
// makes it while the run goes on. A file that still has a name elsewhere
// is closed at once, so that nothing asked of it later meets this handle.
void CloseDeletedHostFile(HostFile file);
// What DeleteHostFile keeps for the folders it deletes in goes, once every
// deleted file is closed; every end of a run calls it, and the program's
// own end.
void EndHostDeletions();

// Moves `name` in `from` to `to_name` in the held `to`, never over what is
// there (kExists); on another file system kCrossDevice.
HostError MoveHostName(HostFolder from, const char* name, HostFolder to, const char* to_name);
// Makes the new file `name` in `folder` for writing: whatever has the name
// already, a link to nothing or a pipe too, gives kExists and is neither
// opened nor changed.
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

}  // namespace host
