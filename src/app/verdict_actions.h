// What a file's verdict sets off in the run: its line on screen and in the
// log, its count, a foreign prefix in the path list, and a defective file
// closed and, in delete mode, deleted, or with a /move: folder moved there,
// its new DOS name in a line of its own.
#pragma once

#include "common/listing_entry.h"
#include "common/run_state.h"
#include "statefile/classification.h"
#include "statefile/trailer_reader.h"

// Uses run.DownloadStateFile as the open file; deletes by the entry's
// ShortName in the current directory.
void CarryOutVerdict(RunState& run, const Classification& judged, const TrailerReading& reading,
                     const ListingEntry& entry);
