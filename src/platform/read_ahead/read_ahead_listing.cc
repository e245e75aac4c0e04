// The threads' first phase: the files' status for the listing being made,
// and their tails brought into the cache ahead of the check.
#include <algorithm>
#include <atomic>
#include <string>

#include "platform/host/host_files.h"
#include "platform/host/host_read_ahead.h"
#include "platform/read_ahead/read_ahead.h"
#include "platform/read_ahead/read_ahead_state.h"
#include "platform/run_end/break_flag.h"

namespace read_ahead {

namespace state {
namespace {

// Whether thread `number` may look at files now: no pause stands, the
// folder needs it, and, once its listing is made, a cached folder still
// does.
bool MayLook(const ReadAhead& state, size_t number) {
  return state.pauses.load() == 0 && (number < state.lookers || state.disk.load()) &&
         (!state.cached.load() || state.reached.load() == 0 || number < kCachedThreads);
}

// Whether the thread leaves its looks: stopped, or handing over now.
bool Over(const ReadAhead& state) {
  return state.Stopped() || (state.hand_over && state.phase.load() != 0);
}

// Takes the next chunk of files, from the turn as it was seen on, and
// gives its first; Count() or more when none is left.
size_t Claim(ReadAhead& state, bool for_listing) {
  size_t seen = state.next.load();
  size_t i = 0;
  do {
    i = std::max(seen, state.reached.load());
    // Those the listing passed it looked at itself; their tails would only
    // have been sampled.
    if (for_listing && state.cached.load()) {
      const size_t listed = state.listed.load(std::memory_order_relaxed);
      if (listed > i) i = std::min(listed + kListingLead, std::max(listed, state.Count() - 1));
    }
    // Once the listing is made, a cached folder's files are only sampled.
    if (state.cached.load() && !for_listing) i = (i + kSample - 1) / kSample * kSample;
  } while (!state.next.compare_exchange_weak(seen, i + kListingChunk));
  return i;
}

// Looks at the file `i`, taken, named `name`, for the listing too, and
// warms its tail unless it is `sample_only`.
host::TailWarmth LookAt(ReadAhead& state, size_t i, const std::string& name, bool for_listing,
                        bool sample_only) {
  // The turn or a pause may have come since: the file is given back
  // unread.
  const bool too_late = state.reached.load() > i || state.pauses.load() > 0;
  bool regular = !too_late;
  if (for_listing && !too_late) {
    Look& look = state.looks[i];
    host::HostStatus status;
    if (host::StatHostName(state.folder, name.c_str(), false, &status) == host::HostError::kNone) {
      regular = status.kind == host::HostKind::kFile;
      look.look = {status.kind, status.size, status.changed.seconds};
      if (status.kind != host::HostKind::kLink) look.ready.store(true, std::memory_order_release);
    }
  }
  host::TailWarmth warmth = host::TailWarmth::kNotRead;
  if (regular && !sample_only) warmth = host::WarmHostFileTail(state.folder, name.c_str(), kTail);
  if (warmth != host::TailWarmth::kNotRead) ++g_warmed;
  return warmth;
}

// A tail read from the disk ends a run in the cache and calls in every
// thread; a long enough run of one thread's makes the folder a cached one.
void NoteWarmth(ReadAhead& state, host::TailWarmth warmth, size_t& run) {
  if (warmth == host::TailWarmth::kRead) {
    run = 0;
    if (state.cached.load()) state.cached.store(false);
    if (!state.disk.load()) {
      state.disk.store(true);
      if (state.threads_asleep.load() > 0) state.WakeThreads();
    }
  } else if (warmth == host::TailWarmth::kCached && ++run >= kCachedRun && !state.cached.load()) {
    state.cached.store(true);
    state.disk.store(false);
  }
}

// Looks at the chunk from `first` on; false when the thread is to leave.
bool LookAtChunk(ReadAhead& state, size_t number, size_t first, bool for_listing, size_t& run) {
  std::string name;
  const size_t end = std::min(first + kListingChunk, state.Count());
  for (size_t i = first; i < end; ++i) {
    if (state.pauses.load() > 0)
      state.ThreadSleepsUntil([&] { return state.pauses.load() == 0 || Over(state); });
    if (Over(state)) return false;
    const bool sample_only = state.cached.load() && i % kSample != 0;
    if (sample_only && !for_listing) continue;
    if (for_listing && state.cached.load() && state.listed.load(std::memory_order_relaxed) > i)
      continue;  // the listing looked at it itself
    state.Take(number, i);
    name.assign(state.Name(i));
    const host::TailWarmth warmth = LookAt(state, i, name, for_listing, sample_only);
    state.GiveBack(number, i);
    NoteWarmth(state, warmth, run);
  }
  return true;
}

}  // namespace

// The threads' first work: the files' status for the listing, and their
// tails warmed, while they are ahead of the check, a chunk at a time and
// no lock for a file. Where they hand over, they leave this at the check's
// first turn.
void LookForListing(size_t number) {
  ReadAhead& state = State();
  size_t run = 0;  // this thread's tails in a row found in the cache
  for (;;) {
    auto through = [&] { return Over(state) || state.next.load() >= state.Count(); };
    state.ThreadSleepsUntil([&] { return MayLook(state, number) || through(); });
    if (Over(state)) return;
    const bool for_listing = state.reached.load() == 0;
    const size_t first = through() ? state.Count() : Claim(state, for_listing);
    if (first >= state.Count()) {
      // The waiting ones end too.
      if (state.threads_asleep.load() > 0) state.WakeThreads();
      return;
    }
    if (!LookAtChunk(state, number, first, for_listing, run)) return;
  }
}

}  // namespace state

using state::ReadAhead;
using state::State;

bool ReadAheadStatusOf(size_t index, ReadAheadLook* look) {
  ReadAhead& state = State();
  if (!state.looks || index >= state.Count()) return false;
  state.listed.store(index + 1, std::memory_order_relaxed);
  if (!state.looks[index].ready.load(std::memory_order_acquire)) return false;
  *look = state.looks[index].look;
  return true;
}

}  // namespace read_ahead
