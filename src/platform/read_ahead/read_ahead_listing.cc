// The threads' first phase: the files' status for the listing being made,
// and their tails brought into the cache ahead of the check.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>

#include "platform/host/host_files.h"
#include "platform/host/host_read_ahead.h"
#include "platform/read_ahead/read_ahead.h"
#include "platform/read_ahead/read_ahead_state.h"
#include "platform/run_end/break_flag.h"

namespace read_ahead_state {
namespace {

// Under the lock: whether thread `number` may look at a file now, or is to
// end.
bool MayLook(const ReadAhead& state, size_t number) {
  return state.stopping || (state.hand_over && state.phase.load() != 0) ||
         (state.pauses.load() == 0 && (!state.cached || state.reached.load() == 0 ||
                                       number < kCachedThreads || state.next >= state.Count()));
}

// Under the lock: the next file to look at, from `reached` on, the turn as
// it was seen; Count() or more when none is left.
size_t NextToLook(const ReadAhead& state, size_t reached, bool for_listing) {
  size_t i = std::max(state.next, reached);
  // Those the listing passed it looked at itself; their tails would only
  // have been sampled.
  if (for_listing && state.cached) {
    const size_t listed = state.listed.load(std::memory_order_relaxed);
    if (listed > i) i = std::min(listed + kListingLead, std::max(listed, state.Count() - 1));
  }
  // Once the listing is made, a cached folder's files are only sampled.
  if (state.cached && !for_listing) i = (i + kSample - 1) / kSample * kSample;
  return i;
}

// Without the lock: looks at the file `i`, taken, named `name`, for the
// listing too, and warms its tail unless it is `sample_only`.
TailWarmth LookAt(ReadAhead& state, size_t i, const std::string& name, bool for_listing,
                  bool sample_only) {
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
  return warmth;
}

// Under the lock: a tail read from the disk ends a run in the cache; a long
// enough run makes the folder a cached one.
void NoteWarmth(ReadAhead& state, TailWarmth warmth) {
  if (warmth == TailWarmth::kRead) {
    state.cached_run = 0;
    if (state.cached) state.work.notify_all();
    state.cached = false;
  } else if (warmth == TailWarmth::kCached && ++state.cached_run >= kCachedRun) {
    state.cached = true;
  }
}

}  // namespace

// The threads' first work: the files' status for the listing, and their
// tails warmed, while they are ahead of the check. Where they hand over,
// they leave this at the check's first turn.
void LookForListing(size_t number) {
  ReadAhead& state = State();
  std::string name;
  std::unique_lock<std::mutex> hold(state.lock);
  for (;;) {
    state.work.wait(hold, [&] { return MayLook(state, number); });
    if (state.stopping || BreakPending()) return;
    if (state.hand_over && state.phase.load() != 0) return;
    const size_t reached = state.reached.load();
    const bool for_listing = reached == 0;
    const size_t i = NextToLook(state, reached, for_listing);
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

    const TailWarmth warmth = LookAt(state, i, name, for_listing, sample_only);
    state.GiveBack(number, i);

    hold.lock();
    NoteWarmth(state, warmth);
  }
}

}  // namespace read_ahead_state

using read_ahead_state::ReadAhead;
using read_ahead_state::State;

bool ReadAheadStatusOf(size_t index, HostStatus* status) {
  ReadAhead& state = State();
  if (!state.looks || index >= state.Count()) return false;
  state.listed.store(index + 1, std::memory_order_relaxed);
  if (!state.looks[index].ready.load(std::memory_order_acquire)) return false;
  *status = state.looks[index].status;
  return true;
}
