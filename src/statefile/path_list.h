// The path list: the scan folder in slot 1 and the foreign folder prefixes
// met during the check, each once, in the order they were first met.
#pragma once

#include "common/run_state.h"

// Stores the prefix upper-cased unless an entry equals it already; the list
// takes any number of them.
void UpdatePathList(RunState& run, const Text& prefix);
