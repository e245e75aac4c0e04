// The run after start-up: the listings, the check loop over the scan
// folder's files, the path list, the repair and the summary.
#pragma once

#include "common/listing_entry.h"
#include "common/run_state.h"
#include "common/text.h"
#include "report/csv_record.h"
#include "statefile/classification.h"
#include "statefile/trailer_reader.h"

namespace app {

// A scan folder that did not exist ends the run with its own status
// (kScanFolderMissingStatus) and a line on standard error, after the whole
// report.
void RunSequence(common::RunState& run);

// The lines that enter the scan folder and go back to the start directory
// around each listed file, the same for every file of a run.
struct EntryCommands {
  common::Text enter_drive;  // empty when the scan folder names no drive
  common::Text enter_folder;
  common::Text leave_drive;
  common::Text leave_folder;
};
// From the scan folder and the start directory, once both are known.
EntryCommands MakeEntryCommands(const common::RunSettings& settings);

// What the check of each file fills anew, held by the loop over the listing:
// its room is used again, so that a folder of 100,000 files costs no
// allocation for it per file.
struct FileCheckRoom {
  common::Text dos_name;
  statefile::TrailerReading reading;
  statefile::Classification judged;
  report::StateFileRecord record;
};

// One listed file: the scan folder entered (76 when that is not the folder
// the last listing was made from), the file opened by its short name, judged
// and closed, the start directory current again.
void CheckListedFile(common::RunState& run, const common::ListingEntry& entry,
                     const EntryCommands& commands, FileCheckRoom& room);

}  // namespace app
