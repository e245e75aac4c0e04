// The two "dir" listings of a run, written into the work file by the command
// interpreter and read back: the start directory, then the scan folder's
// .DAT files.
#pragma once

#include <optional>

#include "common/listing_entry.h"
#include "common/run_state.h"

namespace listing {

// The work file in the start directory. The run has always named it in two
// letter cases, and each command line and open keeps the one it had.
inline const common::Text kWorkFile = "datwacht.dum";
inline const common::Text kWorkFileUpper = "DATWACHT.DUM";

// Sets StartDirectory (quoted when it holds a blank) and StartDrive; the
// work file is deleted afterwards. A start directory that "cd" would not
// take back to the folder the run started in raises 76.
void FindStartDirectory(common::RunSettings& settings);
// The text after "Verzeichnis von " in the first line that holds it, read
// from the open work file; no such line runs into error 62.
common::Text ReadStartDirectory(common::FileNumber work_file);
// Lists the scan folder's .DAT files into the work file and opens it.
common::FileNumber ListScanFolder(const common::Text& scan_folder);
// The next line into `line`: a run reads all its lines through one buffer.
void NextListingLine(common::FileNumber listing, common::Text& line);
bool ListingAtEnd(common::FileNumber listing);
// An entry, or nothing for folder lines and lines whose columns 10-12 are
// not "DAT".
std::optional<common::ListingEntry> ParseListingEntry(const common::Text& line);
// The same into `entry`, whose room is kept from file to file; false, and
// `entry` as it was, where the line names no file.
bool ParseListingEntry(const common::Text& line, common::ListingEntry& entry);
// Closes the listing and forgets it (0).
void CloseListing(common::FileNumber& listing);

}  // namespace listing
