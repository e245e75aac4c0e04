// What a state file is judged to be, and how many files got each verdict.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace common {

enum class Verdict { kOk, kDefective, kOtherPath, kNoFile };
inline constexpr size_t kVerdictKinds = 4;

// The files of each verdict; indexed by it, so that a new verdict is counted
// without a new field.
struct VerdictCounts {
  std::array<int64_t, kVerdictKinds> ByVerdict{};

  int64_t& operator[](Verdict verdict) { return ByVerdict[size_t(verdict)]; }
  int64_t operator[](Verdict verdict) const { return ByVerdict[size_t(verdict)]; }
  int64_t Total() const {
    int64_t total = 0;
    for (int64_t count : ByVerdict) total += count;
    return total;
  }
};

}  // namespace common
