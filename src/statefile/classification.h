// Judges one download-state file from its trailer: its verdict and the line
// that reports it. What the verdict sets off is the run's to do.
#pragma once

#include "common/listing_entry.h"
#include "common/verdict.h"
#include "statefile/trailer_reader.h"

namespace statefile {

struct Classification {
  common::Verdict verdict;
  common::Text line;  // as the screen and the log show it
};

// The verdict alone.
common::Verdict JudgeStateFile(const TrailerReading& reading, const common::Text& scan_folder);

// The verdict and its line, which names the file by the entry's LongName,
// into `judged`, whose line keeps its room from file to file.
void ClassifyStateFile(const TrailerReading& reading, const common::ListingEntry& entry,
                       const common::Text& scan_folder, Classification& judged);

}  // namespace statefile
