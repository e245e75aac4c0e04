// The run after start-up: the listings, the check loop over the scan
// folder's files, the path list, the repair and the summary.
#pragma once

#include "common/run_state.h"

void RunSequence(RunState& run);
