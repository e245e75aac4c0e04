// The check's side of the reading ahead: the threads started for a folder,
// the turns in order, the pauses, the end, and what the tests count.
#include "platform/read_ahead/read_ahead.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/host/host_environment.h"
#include "platform/host/host_files.h"
#include "platform/host/host_read_ahead.h"
#include "platform/read_ahead/read_ahead_state.h"

namespace read_ahead {

using state::g_warmed;
using state::HandedOverAt;
using state::HandOver;
using state::kFilesPerThread;
using state::kMostThreads;
using state::kNothing;
using state::kWindow;
using state::Look;
using state::LookForListing;
using state::ReadAhead;
using state::Slot;
using state::State;

namespace {

void ReadAheadThread(size_t number) {
  host::EnterReadAheadThread(State().folder);
  LookForListing(number);
  if (State().hand_over) HandOver(number);
}

// Under the lock, the threads' folder open: whether they hand over, and
// the window emptied where they do.
void PrepareHandOver(ReadAhead& state, host::HostFolder held) {
  // Handed over only from the folder the check holds.
  host::HostStatus own, checks;
  state.hand_over = host::HostHandsOverReadAhead() &&
                    (held == host::HostFolder::kNone ||
                     (host::StatusOfHostFolder(state.folder, &own) == host::HostError::kNone &&
                      host::StatusOfHostFolder(held, &checks) == host::HostError::kNone &&
                      own.device == checks.device && own.inode == checks.inode));
  if (state.hand_over) {
    if (!state.slots) state.slots = std::make_unique<Slot[]>(kWindow);
    state.phase.store(0);
    state.claimed.store(0);
    state.freed.store(0);
    for (std::atomic<size_t>& chunk : state.done) chunk.store(0);
    state.chunk_usable = false;
  }
}

}  // namespace

bool ReadAheadTurnedOff() {
  std::optional<std::string> setting = host::HostEnvironmentValue("DATWACHT_READ_AHEAD");
  return setting && *setting == "0";
}

void ReadAheadFiles(const std::string& folder, const std::vector<std::string_view>& host_names,
                    host::HostFolder held) {
  StopReadAhead();
  ReadAhead& state = State();
  state.reached.store(0);
  if (host_names.empty()) return;
  std::lock_guard<std::mutex> hold(state.lock);
  state.next.store(0);
  state.listed.store(0, std::memory_order_relaxed);
  state.cached.store(false);
  state.disk.store(false);
  state.stopping = false;
  state.ending = false;
  // Exactly as long as needed: at a million files every byte counts.
  size_t length = 0;
  for (std::string_view name : host_names) length += name.size();
  // Names past what a start can count are beyond any folder: none is read.
  if (length > UINT32_MAX) return;
  state.names.reserve(length);
  state.starts.reserve(host_names.size() + 1);
  for (std::string_view name : host_names) {
    state.starts.push_back(uint32_t(state.names.size()));
    state.names.append(name);
  }
  state.starts.push_back(uint32_t(state.names.size()));
  state.looks = std::make_unique<Look[]>(host_names.size());
  state.prefix = folder;
  if (state.prefix.empty() || state.prefix.back() != '/') state.prefix += '/';
  state.folder = host::OpenHostFolder(folder);
  if (state.folder == host::HostFolder::kNone) return;
  PrepareHandOver(state, held);
  size_t wanted = std::min(kMostThreads, 1 + state.Count() / kFilesPerThread);
  state.lookers = std::clamp<size_t>(host::HostProcessorsToUse(), 1, wanted);
  state.handing.store(int(wanted));
  try {
    while (state.threads.size() < wanted)
      state.threads.emplace_back(ReadAheadThread, state.threads.size());
  } catch (const std::system_error&) {
    // Fewer threads read ahead less; the check reads for itself.
  }
  state.handing.fetch_sub(int(wanted - state.threads.size()));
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
  return HandedOverAt(i);
}

ReadAheadPause::ReadAheadPause() {
  ReadAhead& state = State();
  ++state.pauses;
  state.WaitUntilGivenBack(kNothing);
}

ReadAheadPause::~ReadAheadPause() {
  ReadAhead& state = State();
  if (--state.pauses == 0) state.WakeThreads();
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
  host::CloseHostFolder(state.folder);
  state.folder = host::HostFolder::kNone;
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

}  // namespace read_ahead
