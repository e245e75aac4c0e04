// Reading ahead for the check of a folder: while the check goes through the
// listed state files in order, a few threads look at the files further
// down. Where the host hands their work over (HostHandsOverReadAhead), they
// open each file as the check would (only a regular file, never through a
// link, its time of last access kept), take its status and read its tail,
// a bounded window ahead, and close it again; the check takes what they
// read at the file's turn. Elsewhere they only warm the cache, and the
// check opens and reads each file itself. Only files the check will open
// are read ahead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/host_files.h"
#include "platform/host/host_folders.h"

namespace read_ahead {

// Whether the environment variable DATWACHT_READ_AHEAD=0 turns the reading
// ahead off: nothing is to be read ahead then.
bool ReadAheadTurnedOff();
// Reads ahead the files `host_names` of the host folder `folder`, from the
// first on, in the order the check opens them, and looks at their status
// for the listing being made. `held`: the check's handle on the folder,
// when it has one; what is read ahead is handed over only when the threads'
// own handle leads to that same folder.
void ReadAheadFiles(const std::string& folder, const std::vector<std::string_view>& host_names,
                    host::HostFolder held = host::HostFolder::kNone);
// What the listing shows of a file, as a read-ahead thread's status of it
// gave it: a file of a million takes no more than this.
struct ReadAheadLook {
  host::HostKind kind = host::HostKind::kOther;
  int64_t size = 0;
  int64_t changed = 0;  // seconds since 1970, UTC
};
// The look at the `index`-th of those files, as a read-ahead thread took
// it while the listing was being made, when one has looked already and it
// was no link.
bool ReadAheadStatusOf(size_t index, ReadAheadLook* look);

// What a read-ahead thread found of a listed regular file: its status as
// its open took it, and the bytes from `offset` (counted from 0) to its
// end, at most kBytes; past what the file still held when they were read,
// they are zero, as a reading of the file gives them.
struct ReadAheadTail {
  static constexpr size_t kBytes = 301;
  host::HostStatus status;
  int64_t offset = 0;
  size_t count = 0;
  char bytes[kBytes];
};

// The check opens the file at host path `path` now. From here on no
// read-ahead thread has it open, and they keep to the files after it. A
// path that is not the next listed file stops the reading ahead. Gives
// what a thread read of the file, valid until the next turn, or null when
// the check is to open it itself.
const ReadAheadTail* ReadAheadTurnOf(const std::string& path);

// While one stands, no read-ahead thread has any file open: a deletion that
// asks whether another program holds the file does not see the program's
// own reading of the same file under another name. What the threads hand
// over holds no file open either.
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
// For the tests: how many of the files last read ahead had their turn in
// their order, up to a turn out of order, which stopped the reading ahead.
size_t ReadAheadTurnsInOrder();

}  // namespace read_ahead
