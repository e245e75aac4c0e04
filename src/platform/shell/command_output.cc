#include "platform/shell/command_output.h"

#include "platform/host/host_files.h"
#include "platform/host/host_paths.h"
#include "platform/host/host_retry.h"
#include "platform/world/console.h"
#include "platform/world/dos_world.h"
#include "platform/world/start_folder.h"

namespace {

constexpr size_t kBufferSize = 64 * 1024;

void WritePending(CommandOutput& output) {
  std::string_view bytes = output.pending;
  while (!bytes.empty() && !output.failed) {
    size_t written = 0;
    // Also from the destructor, which must not throw.
    RetryingHostCallThroughBreak([&] { return WriteHostFile(output.file, bytes, &written); });
    // The outcome of a command is never examined: what cannot be written
    // is dropped.
    if (written == 0) output.failed = true;
    bytes.remove_prefix(written);
  }
  output.pending.clear();
}

}  // namespace

CommandOutput::~CommandOutput() {
  if (file == HostFile::kNone) return;
  WritePending(*this);
  CloseHostFile(file);
}

bool NamesNullDevice(std::string_view name) {
  size_t cut = name.find_last_of("\\/:");
  std::string_view last = cut == std::string_view::npos ? name : name.substr(cut + 1);
  last = last.substr(0, last.find('.'));
  while (!last.empty() && last.back() == ' ') last.remove_suffix(1);
  return last.size() == 3 && UpperChar(last[0]) == 'N' && UpperChar(last[1]) == 'U' &&
         UpperChar(last[2]) == 'L';
}

bool RedirectCommandOutput(CommandOutput& output, const Text& name, bool append) {
  if (NamesNullDevice(name)) {
    output.target = CommandOutput::Target::kNowhere;
    return true;
  }
  DosName located = LocateDosName(name);
  bool found = located.state == NameState::kFound;
  if (located.host_name.empty() || (!found && located.state != NameState::kMissing) ||
      located.last.find_first_of("*?") != Text::npos)
    return false;
  std::string path = JoinHostPath(std::move(located.host_folder), located.host_name);
  // The work file in the start folder is written through its handle.
  const HostPlace place = PlaceOf(path);
  // A link is replaced by a fresh file, whatever it points to.
  if (found && (located.is_folder || IsReadOnly(place.folder, place.name.c_str())) &&
      !IsSymbolicLink(place.folder, place.name.c_str()))
    return false;
  HostFile file = HostFile::kNone;
  bool replaced_link = false;
  if (OpenHostFileToWrite(place.folder, place.name.c_str(), append, &file, &replaced_link) !=
      HostError::kNone)
    return false;
  if (replaced_link) NoteFileDeleted(path);
  if (!found || replaced_link) NoteFileCreated(path);
  output.target = CommandOutput::Target::kFile;
  output.file = file;
  return true;
}

void WriteCommandLine(CommandOutput& output, std::string_view line) {
  switch (output.target) {
    case CommandOutput::Target::kScreen:
      WriteScreenLine(line);
      break;
    case CommandOutput::Target::kFile:
      output.pending.append(line);
      output.pending.append("\r\n");
      if (output.pending.size() >= kBufferSize) WritePending(output);
      break;
    case CommandOutput::Target::kNowhere:
      break;
  }
}
