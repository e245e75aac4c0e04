// The checks of a DOS name before the file services act on it: whether DOS
// takes the name, and may make a file of it.
#pragma once

#include "common/text.h"

namespace files {

// An empty name, or one with a character DOS refuses in it: 64.
void RequireValidName(const common::Text& name);
// A name with a wildcard, of which no file is ever made: 64.
void RequireCreatableName(const common::Text& name);
// A name the DOS world takes for a file in a folder, checked without
// raising: no wildcard, drive or backslash, nothing trimmed off its end.
bool IsValidName(const common::Text& name);

}  // namespace files
