// The reading ahead's own state, shared by its files (read_ahead, the
// check's side: the threads' start, the turns, pauses and end;
// read_ahead_listing, the threads' looks for the listing;
// read_ahead_hand_over, their reading for the check) and by nothing else.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/host/host_files.h"
#include "platform/read_ahead/read_ahead.h"
#include "platform/run_end/break_flag.h"

namespace read_ahead::state {

// The trailer reading looks at no more than the last 301 bytes.
constexpr size_t kTail = ReadAheadTail::kBytes;
// Enough looks at a time to keep a disk's queue full, each with a read of
// its own in flight: more only wait for each other in the system's locks.
// A small folder gets fewer threads than it would wait for their start.
// Until a tail has to come from the disk, only as many look as there are
// processors to run them: the others would only take turns on them.
constexpr size_t kMostThreads = 8;
constexpr size_t kFilesPerThread = 64;
// A thread takes this many files at a time for the listing, by one counter.
constexpr size_t kListingChunk = 16;
// After this many tails in a row found in the cache by one thread, the
// folder counts as cached: only every kSample-th file is still read ahead, to notice where
// the disk has to be read again.
constexpr size_t kCachedRun = 64;
constexpr size_t kSample = 16;
// Once its listing is made, a cached folder keeps only a few threads going;
// the others wait until a file has to come from the disk. While it is made,
// all look at the files for it, which the check would otherwise look at
// itself, one after another.
constexpr size_t kCachedThreads = 4;
// A status looked at behind the listing is of no use: threads that it has
// caught up with go on this far ahead of it in a cached folder.
constexpr size_t kListingLead = 64;
// Handing over: a thread takes a chunk of files at a time, by one counter,
// and hands the chunk over whole; the window holds kRing chunks. The
// threads that wait for room are woken once kRefill chunks are free again,
// or when the check itself waits. Six keep up with the check on a warm
// folder, each opening in a table of handles of its own (see
// EnterReadAheadThread); more only take processors from it.
constexpr size_t kChunk = 32;
constexpr size_t kRing = 64;
constexpr size_t kWindow = kChunk * kRing;
constexpr size_t kRefill = 16;
constexpr size_t kHandOverThreads = 6;

// A file as a thread read it ahead, for the check.
struct Slot {
  bool usable = false;  // a regular file, opened and read as the check would
  ReadAheadTail tail;
};

// A file's status as a thread found it, for the listing, and whether a
// thread has it open now, for its turn.
struct Look {
  std::atomic<bool> ready{false};
  std::atomic<bool> held{false};
  ReadAheadLook look;
};

// What one thread has open, kNothing between files, for a pause. Each
// thread writes it at every file: a line of its own.
constexpr size_t kNothing = SIZE_MAX;
struct alignas(64) Holding {
  std::atomic<size_t> file{kNothing};
};

// The files to read ahead, in the check's order, and how far each side is.
// The check takes no lock at its turn: it publishes the turn, then waits
// only if a thread has that very file open, or its chunk is not handed
// over yet, and the thread that gives it back wakes it only then. A thread,
// in turn, publishes the file it takes before it looks whether the turn or
// a pause has come to it; both sides write first and then read the
// other's, all sequentially consistent, so at least one of them sees the
// other. Each side sleeps on a word of its own, which the other changes
// only when it sees the sleeper wait.
struct ReadAhead {
  std::mutex lock;  // the check's thread's own start and end of the threads
  host::HostFolder folder = host::HostFolder::kNone;
  std::string prefix;            // the folder's host path and its separator
  std::string names;             // the host names, one after another
  std::vector<uint32_t> starts;  // where each begins, and the end of the last
  std::unique_ptr<Look[]> looks;
  std::atomic<size_t> next{0};      // the first file no thread has taken
  std::atomic<size_t> reached{0};   // the files before it have had their turn
  std::atomic<size_t> listed{0};    // the listing has taken the files before it
  Holding holding[kMostThreads];    // what each thread has open now
  std::atomic<bool> cached{false};  // the folder is in the cache: only samples are read
  std::atomic<bool> disk{false};    // a tail came from the disk since it last was
  size_t lookers = 1;               // the threads that look while none did
  std::atomic<int> pauses{0};
  std::atomic<bool> stopping{false};
  std::atomic<bool> ending{false};  // the threads end once they are through
  std::vector<std::thread> threads;

  // Handing over, where the host does: set before the threads start.
  bool hand_over = false;
  std::unique_ptr<Slot[]> slots;    // kWindow, file i in slot i % kWindow
  std::atomic<uint32_t> phase{0};   // 1 from the check's first turn on
  std::atomic<size_t> claimed{0};   // the first chunk no thread has taken
  std::atomic<size_t> freed{0};     // the check has taken the chunks before it
  std::atomic<size_t> done[kRing];  // chunk n + 1 once chunk n is handed over
  std::atomic<int> handing{0};      // threads that may still hand over
  bool chunk_usable = false;        // the check's thread alone: its chunk came
  std::atomic<uint32_t> thread_wake{0};
  std::atomic<int> threads_asleep{0};
  std::atomic<uint32_t> check_wake{0};
  // What the check sleeps for, if it does: a thread wakes it only for that,
  // not at every file it gives back while the check waits for a chunk.
  enum Await : int { kAwake, kChunk, kFile };
  std::atomic<int> check_awaits{kAwake};
  // Where a side sleeps: a lock and a condition each, not the words' own
  // wait, which libstdc++ 12 builds for Windows from a pool that can miss a
  // wake-up. Taken only by a side that sleeps and by one that wakes it.
  std::mutex sleep_lock;
  std::condition_variable check_sleeps;
  std::condition_variable threads_sleep;

  size_t Count() const { return starts.empty() ? 0 : starts.size() - 1; }
  std::string_view Name(size_t i) const {
    return std::string_view(names).substr(starts[i], starts[i + 1] - starts[i]);
  }
  // Whether a thread has the file `i` open, or with kNothing any file.
  bool Holds(size_t i) const {
    if (i != kNothing) return looks[i].held.load();
    for (size_t n = 0; n < threads.size(); ++n)
      if (holding[n].file.load() != kNothing) return true;
    return false;
  }
  // Thread `n` takes the file `i`, and gives it back, waking the check if
  // it waits.
  void Take(size_t n, size_t i) {
    looks[i].held.store(true);
    holding[n].file.store(i);
  }
  void GiveBack(size_t n, size_t i) {
    looks[i].held.store(false);
    holding[n].file.store(kNothing);
    if (check_awaits.load() == kFile) WakeCheck();
  }
  // Waits until no thread has the file `i` (with kNothing: any) open.
  void WaitUntilGivenBack(size_t i) {
    CheckSleepsUntil(kFile, [&] { return !Holds(i); });
  }

  void WakeCheck() {
    {
      std::lock_guard<std::mutex> hold(sleep_lock);
      check_wake.fetch_add(1);
    }
    check_sleeps.notify_all();
  }
  void WakeThreads() {
    {
      std::lock_guard<std::mutex> hold(sleep_lock);
      thread_wake.fetch_add(1);
    }
    threads_sleep.notify_all();
  }
  // The check's thread sleeps until `ready`, awaiting `what`; a thread
  // that changes it sees the check await it and wakes it.
  void CheckSleepsUntil(Await what, const auto& ready) {
    while (!ready()) {
      std::unique_lock<std::mutex> hold(sleep_lock);
      const uint32_t seen = check_wake.load();
      check_awaits.store(what);
      if (!ready()) check_sleeps.wait(hold, [&] { return check_wake.load() != seen; });
      check_awaits.store(kAwake);
    }
  }
  // The same for a read-ahead thread; `ready` is also true for the end.
  void ThreadSleepsUntil(const auto& ready) {
    while (!ready()) {
      std::unique_lock<std::mutex> hold(sleep_lock);
      const uint32_t seen = thread_wake.load();
      threads_asleep.fetch_add(1);
      if (!ready()) threads_sleep.wait(hold, [&] { return thread_wake.load() != seen; });
      threads_asleep.fetch_sub(1);
    }
  }
  bool Stopped() const { return stopping.load() || run_end::BreakPending(); }
  bool ChunkDone(size_t chunk) const { return done[chunk % kRing].load() == chunk + 1; }
};

// Never destroyed: a thread may still end while the process exits.
inline ReadAhead& State() {
  static ReadAhead* state = new ReadAhead;
  return *state;
}

inline std::atomic<uint64_t> g_warmed{0};

// A thread's work, in its two phases (see read_ahead_listing and
// read_ahead_hand_over); `number` is its place in `threads`.
void LookForListing(size_t number);
void HandOver(size_t number);
// The check's turn of the file `i` where the threads hand over (see
// read_ahead_hand_over).
const ReadAheadTail* HandedOverAt(size_t i);

}  // namespace read_ahead::state
