#include "platform/read_ahead.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/host/host_environment.h"
#include "platform/host/host_files.h"
#include "platform/host/host_read_ahead.h"
#include "platform/run_end.h"

namespace {

// The trailer reading looks at no more than the last 301 bytes.
constexpr size_t kTail = 301;
// Enough reads at a time for a disk's queue; a small folder gets fewer
// threads than it would wait for their start.
constexpr size_t kMostThreads = 16;
constexpr size_t kFilesPerThread = 64;

// The files to read ahead, in the check's order, and how far each side is.
struct ReadAhead {
  std::mutex lock;
  std::condition_variable work;  // for the threads: more to do, or the end
  std::condition_variable idle;  // for the check: a file or all given back
  std::string prefix;            // the folder's host path and its separator
  HostFolder folder = HostFolder::kNone;
  std::string names;           // the host names, one after another
  std::vector<size_t> starts;  // where each begins, and the end of the last
  size_t next = 0;             // the first file no thread has taken
  size_t reached = 0;          // the files before it have had their turn
  std::vector<size_t> open;    // the files the threads have open now
  int pauses = 0;
  bool waiting = false;  // the check waits for `idle`
  bool stopping = false;
  std::vector<std::thread> threads;

  size_t Count() const { return starts.empty() ? 0 : starts.size() - 1; }
  std::string_view Name(size_t i) const {
    return std::string_view(names).substr(starts[i], starts[i + 1] - starts[i]);
  }
  bool IsOpen(size_t i) const { return std::find(open.begin(), open.end(), i) != open.end(); }
};

// Never destroyed: a thread may still end while the process exits.
ReadAhead& State() {
  static ReadAhead* state = new ReadAhead;
  return *state;
}

bool g_next_listing = false;  // the check's thread alone
std::atomic<uint64_t> g_warmed{0};

void ReadAheadThread() {
  EnterReadAheadThread();
  ReadAhead& state = State();
  std::unique_lock<std::mutex> hold(state.lock);
  for (;;) {
    state.work.wait(hold, [&] { return state.stopping || state.pauses == 0; });
    if (state.stopping || BreakPending()) return;
    size_t i = std::max(state.next, state.reached);
    if (i >= state.Count()) return;
    state.next = i + 1;
    state.open.push_back(i);
    const std::string name(state.Name(i));
    hold.unlock();
    if (WarmHostFileTail(state.folder, name.c_str(), kTail)) ++g_warmed;
    hold.lock();
    state.open.erase(std::find(state.open.begin(), state.open.end(), i));
    if (state.waiting) state.idle.notify_all();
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
  state.reached = 0;
  state.stopping = false;
  state.starts.reserve(host_names.size() + 1);
  for (std::string_view name : host_names) {
    state.starts.push_back(state.names.size());
    state.names.append(name);
  }
  state.starts.push_back(state.names.size());
  state.prefix = folder;
  if (state.prefix.empty() || state.prefix.back() != '/') state.prefix += '/';
  state.folder = OpenHostFolder(folder);
  if (state.folder == HostFolder::kNone) return;
  size_t wanted = std::min(kMostThreads, 1 + state.Count() / kFilesPerThread);
  try {
    while (state.threads.size() < wanted) state.threads.emplace_back(ReadAheadThread);
  } catch (const std::system_error&) {
    // Fewer threads read ahead less; the check reads for itself.
  }
}

void ReadAheadTurnOf(const std::string& path) {
  ReadAhead& state = State();
  std::unique_lock<std::mutex> hold(state.lock);
  if (state.threads.empty()) return;
  const size_t i = state.reached;
  std::string_view given = path;
  if (i >= state.Count() || !given.starts_with(state.prefix) ||
      given.substr(state.prefix.size()) != state.Name(i)) {
    hold.unlock();
    StopReadAhead();
    return;
  }
  state.reached = i + 1;
  state.waiting = true;
  state.idle.wait(hold, [&] { return !state.IsOpen(i); });
  state.waiting = false;
}

ReadAheadPause::ReadAheadPause() {
  ReadAhead& state = State();
  std::unique_lock<std::mutex> hold(state.lock);
  ++state.pauses;
  state.waiting = true;
  state.idle.wait(hold, [&] { return state.open.empty(); });
  state.waiting = false;
}

ReadAheadPause::~ReadAheadPause() {
  ReadAhead& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  if (--state.pauses == 0) state.work.notify_all();
}

void StopReadAhead() {
  ReadAhead& state = State();
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> hold(state.lock);
    state.stopping = true;
    threads.swap(state.threads);
    state.work.notify_all();
  }
  for (std::thread& thread : threads) thread.join();
  std::lock_guard<std::mutex> hold(state.lock);
  CloseHostFolder(state.folder);
  state.folder = HostFolder::kNone;
  state.names = {};
  state.starts = {};
}

uint64_t ReadAheadFilesWarmed() {
  return g_warmed.load();
}
