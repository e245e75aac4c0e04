// Judges one download-state file from its trailer: its verdict and the line
// that reports it. What the verdict sets off is the run's to do.
#pragma once

#include "common/listing_entry.h"
#include "common/verdict.h"
#include "statefile/trailer_reader.h"

struct Classification {
  Verdict verdict;
  Text line;  // as the screen and the log show it
};

// The verdict alone.
Verdict JudgeStateFile(const TrailerReading& reading, const Text& scan_folder);

// The verdict and its line, which names the file by the entry's LongName,
// into `judged`, whose line keeps its room from file to file.
void ClassifyStateFile(const TrailerReading& reading, const ListingEntry& entry,
                       const Text& scan_folder, Classification& judged);
