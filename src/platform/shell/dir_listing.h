// "dir [folder][pattern]": a folder listed the way a German Windows 9x lists
// it, so that a reader of the real listing reads this one alike.
#pragma once

#include <optional>

#include "platform/shell/command_line.h"
#include "platform/shell/command_output.h"
#include "platform/shell/dir_columns.h"
#include "platform/world/dos_world.h"

namespace shell {

// Lists the folder (the current one without an argument) or the entries of
// a folder that match a pattern, and gives the folder it listed: none when
// the name named no folder or the listing was cut short. It knows no switch:
// one gets the error answer and nothing is listed. Stops early when Ctrl+C is
// pressed meanwhile. For the check as `reader`, the files it will take are
// read ahead.
std::optional<world::DosFolder> ListDirectory(const CommandLine& command, CommandOutput& output,
                                              ListingReader reader);

}  // namespace shell
