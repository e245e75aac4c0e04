// What a deletion and a move share: the file that was read, checked right
// before it goes, and what its removal's outcome means.
#pragma once

#include <string>

#include "common/text.h"
#include "platform/files/file_table.h"
#include "platform/host/host_files.h"
#include "platform/host/host_names.h"
#include "platform/run_end/run_time_error.h"
#include "platform/world/dos_world.h"

namespace files {

// A file given back however the deletion ends; with it goes the hold on it.
struct HeldFile {
  host::HostFile file = host::HostFile::kNone;
  ~HeldFile() {
    if (file != host::HostFile::kNone) host::CloseHostFile(file);
  }
};

// A file that was read, checked right before it is deleted or moved: its
// name still leads to `judged` itself in the folder held (else 53), nobody
// else has it open or locked (70), and it is held until the step is done.
// Every step goes through one handle on the file's folder and ends at it: a
// name not found there is not looked for elsewhere.
struct CheckedFile {
  world::HostName host;
  host::HostFolder folder = host::HostFolder::kNone;
  std::string leaf;
  bool link = false;  // the name is a link to the file, and only the link goes
  HeldFile held;
  host::HostStatus info;
};

// Whether `info` is the status of the judged file itself.
bool IsJudgedFile(const host::HostStatus& info, const FileIdentity& judged);
// What `name` in `folder` is, with `status` the file's: the judged file
// itself, or a link to it when it was read through one (true); anything
// else raises 53. Only the link goes then, as Wine deletes it.
bool LookAtJudgedName(host::HostFolder folder, const std::string& name, const FileIdentity& judged,
                      host::HostStatus* status);
// 55 for a file the program itself still has open.
void RequireNotHeldHere(const host::HostStatus& info);
// The file to be deleted: there (else 53), and no folder (75).
world::HostName HostNameToDelete(const common::Text& name);
// What the host's refusal of a name's removal or move says of the cause.
run_end::FailureCause CauseOf(host::HostError error);
// What an unlink's `result` means; the folder cache learns of a name gone,
// also of one gone before the unlink came to it (53).
void NoteUnlinked(const std::string& path, host::HostError result);
// Fills `checked` for the judged file `name`, raising what a deletion of it
// would meet (53, 70, 75).
void CheckJudgedFile(const common::Text& name, const FileIdentity& judged, CheckedFile& checked);
// The judged name goes from its held folder.
host::HostError DeleteCheckedFile(const CheckedFile& checked);

}  // namespace files
