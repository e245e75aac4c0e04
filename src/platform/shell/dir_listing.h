// "dir [folder][pattern]": a folder listed the way a German Windows 9x lists
// it, so that a reader of the real listing reads this one alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/text.h"
#include "platform/shell/command_line.h"
#include "platform/shell/command_output.h"
#include "platform/world/dos_world.h"

// Lists the folder (the current one without an argument) or the entries of
// a folder that match a pattern, and gives the folder it listed: none when
// the name named no folder or the listing was cut short. It knows no switch:
// one gets the error answer and nothing is listed. Stops early when Ctrl+C is
// pressed meanwhile.
std::optional<DosFolder> ListDirectory(const CommandLine& command, CommandOutput& output);

// "*" and "?" as DOS matches them, a-z in any letter case; "*.*" matches
// every name and "*." the names without an extension.
bool MatchesPattern(std::string_view pattern, std::string_view name);

// A file's size as it stands in columns 13 to 26 of its line, written into
// `field`, which is reused: right-aligned, with "." between groups of three
// while a blank is left before it, without them from 10,000,000,000 on, and
// as asterisks when even the digits do not fit. The columns after it stay.
constexpr size_t kSizeWidth = 14;
void BuildFileField(Text& field, int64_t size);
