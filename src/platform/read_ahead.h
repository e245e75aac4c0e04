// Reading ahead for a folder that is not in the system's cache: while the
// check goes through the listed state files in order, a few threads read
// the tails of the files further down, so that the disk serves many at a
// time. They only warm the cache: the check still opens and reads each file
// itself at its turn, and judges the bytes it read then. Only files the
// check will open are read ahead, and only regular ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/host_folders.h"

// The next folder listing is the scan folder's, whose files the check opens.
void ReadAheadNextListing();

// Whether the listing being made is the one announced; it is taken with the
// answer. The environment variable DATWACHT_READ_AHEAD=0 turns the reading
// ahead off, and the answer is no.
bool ReadAheadThisListing();
// Reads ahead the files `host_names` of the host folder `folder`, from the
// first on, in the order the check opens them, and looks at their status
// for the listing being made.
void ReadAheadFiles(const std::string& folder, const std::vector<std::string_view>& host_names);
// The status of the `index`-th of those files, as a read-ahead thread found
// it while the listing was being made, when one has looked already and it
// was no link.
bool ReadAheadStatusOf(size_t index, HostStatus* status);

// The check opens the file at host path `path` now. From here on no
// read-ahead thread has it open, and they keep to the files after it. A
// path that is not the next listed file stops the reading ahead.
void ReadAheadTurnOf(const std::string& path);

// While one stands, no read-ahead thread has any file open: a deletion that
// asks whether another program holds the file does not see the program's
// own reading of the same file under another name.
class ReadAheadPause {
 public:
  ReadAheadPause();
  ~ReadAheadPause();
  ReadAheadPause(const ReadAheadPause&) = delete;
  ReadAheadPause& operator=(const ReadAheadPause&) = delete;
};

// Stops the reading ahead and waits for the reads under way, one per
// thread. Ctrl+C and the end requests stop it as well, before their check.
void StopReadAhead();

// For the tests: how many files' tails the threads have read or found in the
// cache, and a wait until they have gone through every file (no pause may
// stand), after which they have ended.
uint64_t ReadAheadFilesWarmed();
void FinishReadAhead();
