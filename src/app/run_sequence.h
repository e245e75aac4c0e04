// The run after start-up: the listings, the check loop over the scan
// folder's files, the path list, the repair and the summary.
#pragma once

#include "common/listing_entry.h"
#include "common/run_state.h"

void RunSequence(RunState& run);
// One listed file: the scan folder entered, the file opened by its short
// name, judged and closed, the start directory current again.
void CheckListedFile(RunState& run, const ListingEntry& entry);
