// The process's standard input, output and error output as the host has
// them.
#pragma once

#include <string_view>

#include "platform/host/host_error.h"

namespace host {

bool HostInputIsTerminal();
bool HostOutputIsTerminal();
bool HostErrorOutputIsTerminal();
// Whether the terminal's character set, as the user's settings name it, is
// UTF-8; otherwise only ASCII is safe to show.
bool HostTerminalTakesUtf8();
// Writes all of `bytes` to standard output; an interruption by a signal
// does not cut a write short. Returns why the rest was not written.
HostError WriteHostOutput(std::string_view bytes);
// As WriteHostOutput, to standard error.
HostError WriteHostErrorOutput(std::string_view bytes);

}  // namespace host
