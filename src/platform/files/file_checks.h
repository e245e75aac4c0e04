// What the file services check before they act on a DOS name: that DOS
// takes the name, and what the host says of the entry it names.
#pragma once

#include "common/text.h"
#include "platform/start_folder.h"

// An empty name, or one with a character DOS refuses in it: 64.
void RequireValidName(const Text& name);
// A name with a wildcard, of which no file is ever made: 64.
void RequireCreatableName(const Text& name);

// A file (no folder) the host shows as read-only, through a link too.
bool IsReadOnly(const HostPlace& place);
bool IsSymbolicLink(const HostPlace& place);
