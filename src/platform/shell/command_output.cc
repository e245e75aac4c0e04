/*
 * Carries a command's output lines to the screen, to a file or nowhere. RedirectCommandOutput has
 * to choose the target before the first line is written, as the default is the screen. Lines for a
 * file collect in pending, which WritePending empties once it is large enough and again from the
 * destructor, before the file is closed.
 */
#include "platform/shell/command_output.h"

#include "platform/host/host_files.h"
#include "platform/host/host_paths.h"
#include "platform/host/host_retry.h"
#include "platform/world/console.h"
#include "platform/world/dos_world.h"
#include "platform/world/start_folder.h"

namespace shell {

namespace {

constexpr size_t kBufferSize = 64 * 1024;

// A write may take only part of the bytes, so the loop goes on with the rest. The view points into
// pending, which is therefore cleared last; after a failure, clearing is all that happens.
void WritePending(CommandOutput& output) {
  std::string_view bytes = output.pending;
  while (!bytes.empty() && !output.failed) {
    size_t written = 0;
    // Also from the destructor, which must not throw.
    host::RetryingHostCallThroughBreak(
        [&] { return host::WriteHostFile(output.file, bytes, &written); });
    // The outcome of a command is never examined: what cannot be written
    // is dropped.
    if (written == 0) output.failed = true;
    bytes.remove_prefix(written);
  }
  output.pending.clear();
}

}  // namespace

CommandOutput::~CommandOutput() {
  if (file == host::HostFile::kNone) return;
  WritePending(*this);
  host::CloseHostFile(file);
}

bool NamesNullDevice(std::string_view name) {
  // "C:\X\nul .txt" is cut to "nul .txt", then "nul ", then "nul"; the extension goes first, or
  // the blank before it would not be at the end.
  size_t cut = name.find_last_of("\\/:");
  std::string_view last = cut == std::string_view::npos ? name : name.substr(cut + 1);
  last = last.substr(0, last.find('.'));
  while (!last.empty() && last.back() == ' ') last.remove_suffix(1);
  return last.size() == 3 && common::UpperChar(last[0]) == 'N' &&
         common::UpperChar(last[1]) == 'U' && common::UpperChar(last[2]) == 'L';
}

bool RedirectCommandOutput(CommandOutput& output, const common::Text& name, bool append) {
  if (NamesNullDevice(name)) {
    output.target = CommandOutput::Target::kNowhere;
    return true;
  }
  world::DosName located = world::LocateDosName(name);
  bool found = located.state == world::NameState::kFound;
  if (located.host_name.empty() || (!found && located.state != world::NameState::kMissing) ||
      located.last.find_first_of("*?") != common::Text::npos)
    return false;
  std::string path = host::JoinHostPath(std::move(located.host_folder), located.host_name);
  // The work file in the start folder is written through its handle.
  const world::HostPlace place = world::PlaceOf(path);
  // A link is replaced by a fresh file, whatever it points to.
  if (found && (located.is_folder || host::IsReadOnly(place.folder, place.name.c_str())) &&
      !host::IsSymbolicLink(place.folder, place.name.c_str()))
    return false;
  host::HostFile file = host::HostFile::kNone;
  bool replaced_link = false;
  if (host::OpenHostFileToWrite(place.folder, place.name.c_str(), append, &file, &replaced_link) !=
      host::HostError::kNone)
    return false;
  // A replaced link is noted as deleted first and then as created; an existing file that is merely
  // opened needs neither.
  if (replaced_link) world::NoteFileDeleted(path);
  if (!found || replaced_link) world::NoteFileCreated(path);
  output.target = CommandOutput::Target::kFile;
  output.file = file;
  return true;
}

void WriteCommandLine(CommandOutput& output, std::string_view line) {
  switch (output.target) {
    case CommandOutput::Target::kScreen:
      world::WriteScreenLine(line);
      break;
    case CommandOutput::Target::kFile:
      output.pending.append(line);
      output.pending.append("\r\n");
      // Checked after the whole line is added: 65530 bytes pending and a line of 20 make 65552
      // with CR LF, over the 65536, and all are written.
      if (output.pending.size() >= kBufferSize) WritePending(output);
      break;
    case CommandOutput::Target::kNowhere:
      break;
  }
}

}  // namespace shell
