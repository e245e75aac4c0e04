// The threads' second phase, where the host hands their work over: each
// file opened and read as the check would, a chunk at a time, into the
// window, and the check taking at its turn what they read.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "platform/host/host_files.h"
#include "platform/read_ahead/read_ahead.h"
#include "platform/read_ahead/read_ahead_state.h"

namespace read_ahead {

using state::g_warmed;
using state::kChunk;
using state::kHandOverThreads;
using state::kRefill;
using state::kRing;
using state::kTail;
using state::kWindow;
using state::ReadAhead;
using state::Slot;
using state::State;

namespace {

// Opens and reads the file `name` as the check would, into `tail`: only a
// regular file, no link, by the host's own safe open. False for anything
// else, which the check then opens itself.
bool ReadTail(host::HostFolder folder, const char* name, ReadAheadTail& tail) {
  host::HostFile file = host::HostFile::kNone;
  if (host::OpenHostFileToRead(folder, name, host::HostReadOpen::kNoWaitNoLink, &file,
                               &tail.status) != host::HostError::kNone)
    return false;
  bool read = tail.status.kind == host::HostKind::kFile;
  tail.count = size_t(std::min<int64_t>(tail.status.size, int64_t(kTail)));
  tail.offset = tail.status.size - int64_t(tail.count);
  size_t got = 0;
  while (read && got < tail.count) {
    size_t more = 0;
    if (host::ReadHostFileAt(file, tail.offset + int64_t(got), tail.bytes + got, tail.count - got,
                             &more) != host::HostError::kNone)
      read = false;
    else if (more == 0)
      break;  // the rest lies past the end and stays zero
    got += more;
  }
  if (read) std::memset(tail.bytes + got, 0, tail.count - got);
  host::CloseHostFile(file);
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

}  // namespace

// The threads' work from the check's first turn on: the files in order, a
// chunk at a time, opened, looked at and read into the window, no further
// ahead than it reaches.
void state::HandOver(size_t number) {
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
    if (state.check_awaits.load() == ReadAhead::kChunk) state.WakeCheck();
    if (!whole) break;
  }
  // The last to go lets a check that waits for a chunk go on without.
  state.handing.fetch_sub(1);
  if (state.check_awaits.load() == ReadAhead::kChunk) state.WakeCheck();
}

// The check's turn of the file `i`, reached, where the threads hand over:
// what a thread read of it, when it could.
const ReadAheadTail* state::HandedOverAt(size_t i) {
  ReadAhead& state = State();
  if (i == 0) {
    state.phase.store(1);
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
      state.CheckSleepsUntil(ReadAhead::kChunk,
                             [&] { return state.ChunkDone(chunk) || state.handing.load() == 0; });
    }
    state.chunk_usable = state.ChunkDone(chunk);
  }
  if (!state.chunk_usable) return nullptr;
  const Slot& slot = state.slots[i % kWindow];
  return slot.usable ? &slot.tail : nullptr;
}

}  // namespace read_ahead
