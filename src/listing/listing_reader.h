// The two "dir" listings of a run, written into the work file by the command
// interpreter and read back: the start directory, then the scan folder's
// .DAT files.
#pragma once

#include <optional>

#include "common/listing_entry.h"
#include "common/run_state.h"

// Sets run.StartDirectory (quoted when it holds a blank) and run.StartDrive;
// the work file is deleted afterwards. A start directory that "cd" would not
// take back to the folder the run started in raises 76.
void FindStartDirectory(RunState& run);
// The text after "Verzeichnis von " in the first line that holds it, read
// from the open work file; no such line runs into error 62.
Text ReadStartDirectory(FileNumber work_file);
// Lists the scan folder's .DAT files and opens the listing (run.ListingFile).
void ListScanFolder(RunState& run);
Text NextListingLine(const RunState& run);
bool ListingAtEnd(const RunState& run);
// An entry, or nothing for folder lines and lines whose columns 10-12 are
// not "DAT".
std::optional<ListingEntry> ParseListingEntry(const Text& line);
void CloseListing(RunState& run);
