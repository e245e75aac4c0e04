// Judges one download-state file from its trailer and carries out the
// verdict: its line on screen and in the log, its count, a foreign prefix in
// the path list, and a defective file closed and, in delete mode, deleted.
#pragma once

#include "common/listing_entry.h"
#include "common/run_state.h"
#include "statefile/trailer_reader.h"

enum class Verdict { kOk, kDefective, kOtherPath, kNoFile };

// The verdict alone, without any action.
Verdict JudgeStateFile(const TrailerReading& reading, const Text& scan_folder);

// Uses run.DownloadStateFile as the open file; deletes by the entry's
// ShortName in the current directory.
void ClassifyStateFile(RunState& run, const TrailerReading& reading, const ListingEntry& entry);
