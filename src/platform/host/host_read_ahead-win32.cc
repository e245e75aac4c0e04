#include <windows.h>

#include <bit>

#include "platform/host/host_read_ahead.h"

namespace host {

// The check opens each file itself at its turn: the threads only warm the
// cache, as a Windows open of a listed file costs one call.
bool HostHandsOverReadAhead() {
  return false;
}

// Ctrl+C reaches a Windows program on a thread of its own anyway.
void EnterReadAheadThread(HostFolder) {}

size_t HostProcessorsToUse() {
  // Within the process's group of processors, which is all a mask tells.
  DWORD_PTR process = 0, system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0) return 1;
  return size_t(std::popcount(uint64_t(process)));
}

TailWarmth WarmHostFileTail(HostFolder folder, const char* name, size_t tail) {
  HostStatus looked;
  if (StatHostName(folder, name, false, &looked) != HostError::kNone ||
      looked.kind != HostKind::kFile)
    return TailWarmth::kNotRead;
  // Shares reading, writing and deletion, refuses a link and closes at once
  // what is no file on a disk.
  HostFile file = HostFile::kNone;
  if (OpenHostFileToRead(folder, name, HostReadOpen::kNoWaitNoLink, &file) != HostError::kNone)
    return TailWarmth::kNotRead;
  TailWarmth warmth = TailWarmth::kNotRead;
  HostStatus opened;
  if (StatusOfHostFile(file, &opened) == HostError::kNone && opened.kind == HostKind::kFile) {
    char bytes[512];
    size_t count = tail < sizeof bytes ? tail : sizeof bytes;
    if (int64_t(count) > opened.size) count = size_t(opened.size);
    size_t got = 0;
    // Whether it came from the cache is not told here.
    if (count == 0 ||
        ReadHostFileAt(file, opened.size - int64_t(count), bytes, count, &got) == HostError::kNone)
      warmth = TailWarmth::kRead;
  }
  CloseHostFile(file);
  return warmth;
}

}  // namespace host
