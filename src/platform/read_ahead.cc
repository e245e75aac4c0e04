#include "platform/read_ahead.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/break_flag.h"
#include "platform/host/host_environment.h"
#include "platform/host/host_files.h"
#include "platform/host/host_read_ahead.h"

namespace {

// The trailer reading looks at no more than the last 301 bytes.
constexpr size_t kTail = 301;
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
// only if a thread has that very file open, and the thread that gives it
// back wakes it only then. A thread, in turn, publishes the file it takes
// before it looks whether the turn or a pause has come to it; both sides
// write first and then read the other's, all sequentially consistent, so
// at least one of them sees the other.
struct ReadAhead {
  std::mutex lock;
  std::condition_variable work;  // for the threads: the pause is over, or the end
  std::condition_variable idle;  // for the check: a file or all given back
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
  std::atomic<bool> waiting{false};  // the check waits for `idle`
  bool stopping = false;
  std::vector<std::thread> threads;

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
    if (waiting.load()) {
      std::lock_guard<std::mutex> hold(lock);
      idle.notify_all();
    }
  }
  // Waits until no thread has the file `i` (with kNothing: any) open.
  void WaitUntilGivenBack(size_t i) {
    if (!Holds(i)) return;
    std::unique_lock<std::mutex> hold(lock);
    waiting.store(true);
    idle.wait(hold, [&] { return !Holds(i); });
    waiting.store(false);
  }
};

// Never destroyed: a thread may still end while the process exits.
ReadAhead& State() {
  static ReadAhead* state = new ReadAhead;
  return *state;
}

bool g_next_listing = false;  // the check's thread alone
std::atomic<uint64_t> g_warmed{0};

void ReadAheadThread(size_t number) {
  EnterReadAheadThread();
  ReadAhead& state = State();
  std::string name;
  std::unique_lock<std::mutex> hold(state.lock);
  for (;;) {
    state.work.wait(hold, [&] {
      return state.stopping ||
             (state.pauses.load() == 0 && (!state.cached || state.reached.load() == 0 ||
                                           number < kCachedThreads || state.next >= state.Count()));
    });
    if (state.stopping || BreakPending()) return;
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

bool TurnedOff() {
  std::optional<std::string> setting = HostEnvironmentValue("DATWACHT_READ_AHEAD");
  return setting && *setting == "0";
}

}  // namespace

void ReadAheadNextListing() {
  g_next_listing = true;
}

bool ReadAheadThisListing() {
  bool announced = g_next_listing;
  g_next_listing = false;
  return announced && !TurnedOff();
}

void ReadAheadFiles(const std::string& folder, const std::vector<std::string_view>& host_names) {
  StopReadAhead();
  if (host_names.empty()) return;
  ReadAhead& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  state.next = 0;
  state.reached.store(0);
  state.listed.store(0, std::memory_order_relaxed);
  state.cached_run = 0;
  state.cached = false;
  state.stopping = false;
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
  size_t wanted = std::min(kMostThreads, 1 + state.Count() / kFilesPerThread);
  try {
    while (state.threads.size() < wanted)
      state.threads.emplace_back(ReadAheadThread, state.threads.size());
  } catch (const std::system_error&) {
    // Fewer threads read ahead less; the check reads for itself.
  }
}

bool ReadAheadStatusOf(size_t index, HostStatus* status) {
  ReadAhead& state = State();
  if (!state.looks || index >= state.Count()) return false;
  state.listed.store(index + 1, std::memory_order_relaxed);
  if (!state.looks[index].ready.load(std::memory_order_acquire)) return false;
  *status = state.looks[index].status;
  return true;
}

void ReadAheadTurnOf(const std::string& path) {
  ReadAhead& state = State();
  // The threads are started and ended on the check's thread alone, and the
  // names stay as they are while they run.
  if (state.threads.empty()) return;
  const size_t i = state.reached.load(std::memory_order_relaxed);
  std::string_view given = path;
  if (i >= state.Count() || !given.starts_with(state.prefix) ||
      given.substr(state.prefix.size()) != state.Name(i)) {
    StopReadAhead();
    return;
  }
  state.reached.store(i + 1);
  state.WaitUntilGivenBack(i);
}

ReadAheadPause::ReadAheadPause() {
  ReadAhead& state = State();
  ++state.pauses;
  state.WaitUntilGivenBack(kNothing);
}

ReadAheadPause::~ReadAheadPause() {
  ReadAhead& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  if (--state.pauses == 0) state.work.notify_all();
}

namespace {

// Ends the threads, at once with `stop`, else when they have read all.
void EndThreads(bool stop) {
  ReadAhead& state = State();
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> hold(state.lock);
    state.stopping = stop;
    threads.swap(state.threads);
    state.work.notify_all();
  }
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
  state.names = {};
  state.starts = {};
  state.looks.reset();
}

uint64_t ReadAheadFilesWarmed() {
  return g_warmed.load();
}
