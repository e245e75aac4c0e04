#include "platform/read_ahead/read_ahead.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/host/host_environment.h"
#include "platform/host/host_files.h"
#include "platform/host/host_read_ahead.h"
#include "platform/run_end/break_flag.h"

namespace {

// The trailer reading looks at no more than the last 301 bytes.
constexpr size_t kTail = ReadAheadTail::kBytes;
// Enough looks at a time to keep a disk's queue full; a small folder gets
// fewer threads than it would wait for their start.
constexpr size_t kMostThreads = 32;
constexpr size_t kFilesPerThread = 64;
// After this many tails in a row found in the cache, the folder counts as
// cached: only every kSample-th file is still read ahead, to notice where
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
// or when the check itself waits. A warm folder needs few threads: the
// check is slower than they are, and more of them would only wait for
// each other on the process's one table of open files.
constexpr size_t kChunk = 32;
constexpr size_t kRing = 64;
constexpr size_t kWindow = kChunk * kRing;
constexpr size_t kRefill = 16;
constexpr size_t kHandOverThreads = 4;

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
  HostStatus status;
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
  std::mutex lock;
  std::condition_variable work;  // for the threads that look for the listing
  HostFolder folder = HostFolder::kNone;
  std::string prefix;          // the folder's host path and its separator
  std::string names;           // the host names, one after another
  std::vector<size_t> starts;  // where each begins, and the end of the last
  std::unique_ptr<Look[]> looks;
  size_t next = 0;                 // the first file no thread has taken
  std::atomic<size_t> reached{0};  // the files before it have had their turn
  std::atomic<size_t> listed{0};   // the listing has taken the files before it
  Holding holding[kMostThreads];   // what each thread has open now
  size_t cached_run = 0;
  bool cached = false;  // the folder is in the cache: only samples are read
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
  std::atomic<bool> check_asleep{false};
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
    if (check_asleep.load()) WakeCheck();
  }
  // Waits until no thread has the file `i` (with kNothing: any) open.
  void WaitUntilGivenBack(size_t i) {
    CheckSleepsUntil([&] { return !Holds(i); });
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
  // The check's thread sleeps until `ready`; a thread that changes what it
  // waits for sees it asleep and wakes it.
  void CheckSleepsUntil(const auto& ready) {
    while (!ready()) {
      std::unique_lock<std::mutex> hold(sleep_lock);
      const uint32_t seen = check_wake.load();
      check_asleep.store(true);
      if (!ready()) check_sleeps.wait(hold, [&] { return check_wake.load() != seen; });
      check_asleep.store(false);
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
  bool Stopped() const { return stopping.load() || BreakPending(); }
  bool ChunkDone(size_t chunk) const { return done[chunk % kRing].load() == chunk + 1; }
};

// Never destroyed: a thread may still end while the process exits.
ReadAhead& State() {
  static ReadAhead* state = new ReadAhead;
  return *state;
}

std::atomic<uint64_t> g_warmed{0};

// The threads' first work: the files' status for the listing, and their
// tails warmed, while they are ahead of the check. Where they hand over,
// they leave this at the check's first turn.
void LookForListing(size_t number) {
  ReadAhead& state = State();
  std::string name;
  std::unique_lock<std::mutex> hold(state.lock);
  for (;;) {
    state.work.wait(hold, [&] {
      return state.stopping || (state.hand_over && state.phase.load() != 0) ||
             (state.pauses.load() == 0 && (!state.cached || state.reached.load() == 0 ||
                                           number < kCachedThreads || state.next >= state.Count()));
    });
    if (state.stopping || BreakPending()) return;
    if (state.hand_over && state.phase.load() != 0) return;
    const size_t reached = state.reached.load();
    const bool for_listing = reached == 0;
    size_t i = std::max(state.next, reached);
    // Those the listing passed it looked at itself; their tails would only
    // have been sampled.
    if (for_listing && state.cached) {
      const size_t listed = state.listed.load(std::memory_order_relaxed);
      if (listed > i) i = std::min(listed + kListingLead, std::max(listed, state.Count() - 1));
    }
    // Once the listing is made, a cached folder's files are only sampled.
    if (state.cached && !for_listing) i = (i + kSample - 1) / kSample * kSample;
    if (i >= state.Count()) {
      state.next = i;
      state.work.notify_all();  // the waiting ones end too
      return;
    }
    const bool sample_only = state.cached && i % kSample != 0;
    state.next = i + 1;
    state.Take(number, i);
    name.assign(state.Name(i));
    hold.unlock();

    // The turn or a pause may have come since: the file is given back
    // unread.
    const bool too_late = state.reached.load() > i || state.pauses.load() > 0;
    bool regular = !too_late;
    if (for_listing && !too_late) {
      Look& look = state.looks[i];
      if (StatHostName(state.folder, name.c_str(), false, &look.status) == HostError::kNone) {
        regular = look.status.kind == HostKind::kFile;
        if (look.status.kind != HostKind::kLink) look.ready.store(true, std::memory_order_release);
      }
    }
    TailWarmth warmth = TailWarmth::kNotRead;
    if (regular && !sample_only) warmth = WarmHostFileTail(state.folder, name.c_str(), kTail);
    if (warmth != TailWarmth::kNotRead) ++g_warmed;
    state.GiveBack(number, i);

    hold.lock();
    if (warmth == TailWarmth::kRead) {
      state.cached_run = 0;
      if (state.cached) state.work.notify_all();
      state.cached = false;
    } else if (warmth == TailWarmth::kCached && ++state.cached_run >= kCachedRun) {
      state.cached = true;
    }
  }
}

// Opens and reads the file `name` as the check would, into `tail`: only a
// regular file, no link, by the host's own safe open. False for anything
// else, which the check then opens itself.
bool ReadTail(HostFolder folder, const char* name, ReadAheadTail& tail) {
  HostFile file = HostFile::kNone;
  if (OpenHostFileToRead(folder, name, HostReadOpen::kNoWaitNoLink, &file, &tail.status) !=
      HostError::kNone)
    return false;
  bool read = tail.status.kind == HostKind::kFile;
  tail.count = size_t(std::min<int64_t>(tail.status.size, int64_t(kTail)));
  tail.offset = tail.status.size - int64_t(tail.count);
  size_t got = 0;
  while (read && got < tail.count) {
    size_t more = 0;
    if (ReadHostFileAt(file, tail.offset + int64_t(got), tail.bytes + got, tail.count - got,
                       &more) != HostError::kNone)
      read = false;
    else if (more == 0)
      break;  // the rest lies past the end and stays zero
    got += more;
  }
  if (read) std::memset(tail.bytes + got, 0, tail.count - got);
  CloseHostFile(file);
  return read;
}

// Waits out a pause before the thread opens the file `i`; false when the
// reading ahead stops meanwhile.
bool TakeUnpaused(size_t number, size_t i) {
  ReadAhead& state = State();
  for (;;) {
    state.Take(number, i);
    if (state.pauses.load() == 0) return true;
    state.GiveBack(number, i);
    state.ThreadSleepsUntil([&] { return state.pauses.load() == 0 || state.Stopped(); });
    if (state.Stopped()) return false;
  }
}

// The threads' work from the check's first turn on: the files in order, a
// chunk at a time, opened, looked at and read into the window, no further
// ahead than it reaches.
void HandOver(size_t number) {
  ReadAhead& state = State();
  state.ThreadSleepsUntil(
      [&] { return state.phase.load() != 0 || state.Stopped() || state.ending.load(); });
  std::string name;
  while (number < kHandOverThreads && state.phase.load() != 0 && !state.Stopped()) {
    const size_t chunk = state.claimed.fetch_add(1);
    const size_t first = chunk * kChunk;
    if (first >= state.Count()) break;
    const size_t end = std::min(first + kChunk, state.Count());
    // Its slots are free once the check has taken the chunk before them.
    auto room = [&] { return chunk < state.freed.load() + kRing; };
    state.ThreadSleepsUntil([&] { return room() || state.Stopped() || state.ending.load(); });
    Slot* slots = &state.slots[(chunk % kRing) * kChunk];
    size_t i = first;
    if (room()) {
      for (; i < end && !state.Stopped(); ++i) {
        if (!TakeUnpaused(number, i)) break;
        name.assign(state.Name(i));
        Slot& slot = slots[i - first];
        slot.usable = ReadTail(state.folder, name.c_str(), slot.tail);
        if (slot.usable) ++g_warmed;
        state.GiveBack(number, i);
      }
    }
    const bool whole = i == end;
    for (; i < end; ++i) slots[i - first].usable = false;
    state.done[chunk % kRing].store(chunk + 1);
    if (state.check_asleep.load()) state.WakeCheck();
    if (!whole) break;
  }
  // The last to go lets a check that waits for a chunk go on without.
  state.handing.fetch_sub(1);
  if (state.check_asleep.load()) state.WakeCheck();
}

void ReadAheadThread(size_t number) {
  EnterReadAheadThread();
  LookForListing(number);
  if (State().hand_over) HandOver(number);
}

}  // namespace

bool ReadAheadTurnedOff() {
  std::optional<std::string> setting = HostEnvironmentValue("DATWACHT_READ_AHEAD");
  return setting && *setting == "0";
}

void ReadAheadFiles(const std::string& folder, const std::vector<std::string_view>& host_names,
                    HostFolder held) {
  StopReadAhead();
  ReadAhead& state = State();
  state.reached.store(0);
  if (host_names.empty()) return;
  std::lock_guard<std::mutex> hold(state.lock);
  state.next = 0;
  state.listed.store(0, std::memory_order_relaxed);
  state.cached_run = 0;
  state.cached = false;
  state.stopping = false;
  state.ending = false;
  state.starts.reserve(host_names.size() + 1);
  for (std::string_view name : host_names) {
    state.starts.push_back(state.names.size());
    state.names.append(name);
  }
  state.starts.push_back(state.names.size());
  state.looks = std::make_unique<Look[]>(host_names.size());
  state.prefix = folder;
  if (state.prefix.empty() || state.prefix.back() != '/') state.prefix += '/';
  state.folder = OpenHostFolder(folder);
  if (state.folder == HostFolder::kNone) return;
  // Handed over only from the folder the check holds.
  HostStatus own, checks;
  state.hand_over =
      HostHandsOverReadAhead() &&
      (held == HostFolder::kNone || (StatusOfHostFolder(state.folder, &own) == HostError::kNone &&
                                     StatusOfHostFolder(held, &checks) == HostError::kNone &&
                                     own.device == checks.device && own.inode == checks.inode));
  if (state.hand_over) {
    if (!state.slots) state.slots = std::make_unique<Slot[]>(kWindow);
    state.phase.store(0);
    state.claimed.store(0);
    state.freed.store(0);
    for (std::atomic<size_t>& chunk : state.done) chunk.store(0);
    state.chunk_usable = false;
  }
  size_t wanted = std::min(kMostThreads, 1 + state.Count() / kFilesPerThread);
  state.handing.store(int(wanted));
  try {
    while (state.threads.size() < wanted)
      state.threads.emplace_back(ReadAheadThread, state.threads.size());
  } catch (const std::system_error&) {
    // Fewer threads read ahead less; the check reads for itself.
  }
  state.handing.fetch_sub(int(wanted - state.threads.size()));
}

bool ReadAheadStatusOf(size_t index, HostStatus* status) {
  ReadAhead& state = State();
  if (!state.looks || index >= state.Count()) return false;
  state.listed.store(index + 1, std::memory_order_relaxed);
  if (!state.looks[index].ready.load(std::memory_order_acquire)) return false;
  *status = state.looks[index].status;
  return true;
}

const ReadAheadTail* ReadAheadTurnOf(const std::string& path) {
  ReadAhead& state = State();
  // The threads are started and ended on the check's thread alone, and the
  // names stay as they are while they run.
  if (state.threads.empty()) return nullptr;
  const size_t i = state.reached.load(std::memory_order_relaxed);
  std::string_view given = path;
  // A turn under a pause would wait for threads that wait for its end.
  if (i >= state.Count() || !given.starts_with(state.prefix) ||
      given.substr(state.prefix.size()) != state.Name(i) ||
      (state.hand_over && state.pauses.load() > 0)) {
    StopReadAhead();
    return nullptr;
  }
  state.reached.store(i + 1);
  if (!state.hand_over) {
    state.WaitUntilGivenBack(i);
    return nullptr;
  }
  if (i == 0) {
    state.phase.store(1);
    {
      std::lock_guard<std::mutex> hold(state.lock);
      state.work.notify_all();
    }
    state.WakeThreads();
  }
  const size_t chunk = i / kChunk;
  if (i % kChunk == 0) {
    // The chunks before this one are taken: their slots are free.
    state.freed.store(chunk);
    if (state.threads_asleep.load() > 0 && chunk % kRefill == 0) state.WakeThreads();
    if (!state.ChunkDone(chunk)) {
      // A thread with this very chunk may wait for room that it has now.
      if (state.threads_asleep.load() > 0) state.WakeThreads();
      state.CheckSleepsUntil([&] { return state.ChunkDone(chunk) || state.handing.load() == 0; });
    }
    state.chunk_usable = state.ChunkDone(chunk);
  }
  if (!state.chunk_usable) return nullptr;
  const Slot& slot = state.slots[i % kWindow];
  return slot.usable ? &slot.tail : nullptr;
}

ReadAheadPause::ReadAheadPause() {
  ReadAhead& state = State();
  ++state.pauses;
  state.WaitUntilGivenBack(kNothing);
}

ReadAheadPause::~ReadAheadPause() {
  ReadAhead& state = State();
  bool over = false;
  {
    std::lock_guard<std::mutex> hold(state.lock);
    over = --state.pauses == 0;
    if (over) state.work.notify_all();
  }
  if (over) state.WakeThreads();
}

namespace {

// Ends the threads, at once with `stop`, else when they have read all.
void EndThreads(bool stop) {
  ReadAhead& state = State();
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> hold(state.lock);
    state.stopping = stop;
    state.ending = true;
    threads.swap(state.threads);
    state.work.notify_all();
  }
  state.WakeThreads();
  for (std::thread& thread : threads) thread.join();
}

}  // namespace

void FinishReadAhead() {
  EndThreads(false);
}

void StopReadAhead() {
  EndThreads(true);
  ReadAhead& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  CloseHostFolder(state.folder);
  state.folder = HostFolder::kNone;
  state.hand_over = false;
  state.names = {};
  state.starts = {};
  state.looks.reset();
}

uint64_t ReadAheadFilesWarmed() {
  return g_warmed.load();
}

size_t ReadAheadTurnsInOrder() {
  return State().reached.load();
}
