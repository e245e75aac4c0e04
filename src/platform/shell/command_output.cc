#include "platform/shell/command_output.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/console.h"
#include "platform/dos_world.h"
#include "platform/files/link_safe_write.h"

namespace {

constexpr size_t kBufferSize = 64 * 1024;

void WritePending(CommandOutput& output) {
  std::string_view bytes = output.pending;
  while (!bytes.empty() && !output.failed) {
    ssize_t written = write(output.fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // The outcome of a command is never examined: what cannot be written
    // is dropped.
    if (written <= 0) output.failed = true;
    if (written > 0) bytes.remove_prefix(size_t(written));
  }
  output.pending.clear();
}

bool IsReadOnly(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

CommandOutput::~CommandOutput() {
  if (fd < 0) return;
  WritePending(*this);
  close(fd);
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
  std::string path = HostPathOf(located.folder, located.host_name);
  // A link is replaced by a fresh file, whatever it points to.
  if (found && (located.is_folder || IsReadOnly(path)) && !IsSymbolicLink(path)) return false;
  WriteOpening opening = OpenToWrite(path, append);
  if (opening.fd < 0) return false;
  if (opening.replaced_link) NoteFileDeleted(path);
  if (!found || opening.replaced_link) NoteFileCreated(path);
  output.target = CommandOutput::Target::kFile;
  output.fd = opening.fd;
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
