// What a file's verdict sets off in the run: its line on screen and in the
// log, its count, a foreign prefix in the path list, and a defective file
// closed and, in delete mode, deleted, or with a /move: folder moved there,
// its new DOS name in a line of its own.
#pragma once

#include "common/listing_entry.h"
#include "common/run_state.h"
#include "platform/files/file_table.h"
#include "report/csv_record.h"
#include "statefile/classification.h"
#include "statefile/trailer_reader.h"

namespace app {

// Uses run.DownloadStateFile as the open file; deletes by the entry's
// ShortName in the current directory. In delete mode without /move: a
// defective file, and every file after it, is held: its line is shown and
// logged, and the file deleted, when the group of them is carried out.
// `record` is the room of the file's record, filled anew with a record to
// write and used again from file to file.
void CarryOutVerdict(common::RunState& run, const statefile::Classification& judged,
                     const statefile::TrailerReading& reading, const common::ListingEntry& entry,
                     report::StateFileRecord& record);
// The held files carried out in their order: their lines in the log and on
// the disk, one wait, then each one's line on the screen and its deletion,
// in the folder they were judged in. A failure at one file leaves screen and
// log as they would have been had each been carried out at its turn: its
// line shown, nothing after it. Called when the group is full, and before
// anything else is shown: at the end of the listing and on every way out.
void CarryOutHeldVerdicts(common::RunState& run);
// Whether a held file that is to go is the host file `identity` names:
// another name of it is judged only after it went.
bool HoldsDeletionOf(const files::FileIdentity& identity);

}  // namespace app
