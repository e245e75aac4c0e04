// Where a command's output goes: the screen, a file (CP850 bytes, CR LF
// line ends) or the null device.
#pragma once

#include <string>
#include <string_view>

#include "common/text.h"
#include "platform/host/host_files.h"

namespace shell {

struct CommandOutput {
  enum class Target { kScreen, kFile, kNowhere };
  Target target = Target::kScreen;
  host::HostFile file = host::HostFile::kNone;
  std::string pending;
  bool failed = false;  // a write failed; the rest goes nowhere

  CommandOutput() = default;
  CommandOutput(const CommandOutput&) = delete;
  CommandOutput& operator=(const CommandOutput&) = delete;
  // Writes out what is pending and closes the file.
  ~CommandOutput();
};

// NUL in any folder, with any extension: the null device.
bool NamesNullDevice(std::string_view name);

// The target of ">name" (">>name": appended), resolved like every DOS name;
// NUL in any folder, with any extension, is the null device. False when the
// file cannot be made or written.
bool RedirectCommandOutput(CommandOutput& output, const common::Text& name, bool append);

// One line of output.
void WriteCommandLine(CommandOutput& output, std::string_view line);

}  // namespace shell
