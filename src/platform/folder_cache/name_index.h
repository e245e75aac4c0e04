// A hash table of numbers filed under the hashes of names, for the tables
// that must hold a folder of 100,000 names in a few megabytes: the names
// themselves stay where their owner keeps them, and a probe yields only
// numbers whose hash agrees in its upper half, each still to be checked
// against its name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace folder_cache {

// Hashes of the bytes as they are, or with a-z upper-cased.
uint64_t HashBytes(std::string_view text);
uint64_t HashUpper(std::string_view text);
// Equal after upper-casing a-z.
bool EqualUpper(std::string_view a, std::string_view b);

class NameIndex {
  static constexpr uint32_t kFree = UINT32_MAX;
  static uint32_t TagOf(uint64_t hash) { return uint32_t(hash >> 32); }
  struct Slot {
    uint32_t number = kFree;
    uint32_t tag = 0;  // the upper half of the hash
  };

 public:
  // Empty, with room for `count` numbers (at most half full).
  void Reset(size_t count);
  // Whether `count` numbers in all fit without a Reset.
  bool HasRoomFor(size_t count) const { return count * 2 + 2 <= slots_.size(); }
  // Files `number` under `hash`; there must be room for it.
  void Add(uint64_t hash, uint32_t number);

  // The numbers filed under one hash, the earliest filed first:
  //   for (NameIndex::Probe p = index.Find(hash); !p.Done(); p.Next()) ...
  class Probe {
   public:
    bool Done() const { return at_ == kEnd; }
    uint32_t Number() const { return slots_[at_].number; }
    void Next() {
      at_ = (at_ + 1) & mask_;
      SkipOthers();
    }

   private:
    friend class NameIndex;
    static constexpr size_t kEnd = SIZE_MAX;
    Probe(const NameIndex& index, uint64_t hash)
        : slots_(index.slots_.data()),
          mask_(index.slots_.size() - 1),
          tag_(TagOf(hash)),
          at_(index.slots_.empty() ? kEnd : hash & mask_) {
      SkipOthers();
    }
    // Stops at the next slot of this hash's tag, or ends at a free one.
    void SkipOthers() {
      if (at_ == kEnd) return;
      for (;; at_ = (at_ + 1) & mask_) {
        if (slots_[at_].number == kFree) {
          at_ = kEnd;
          return;
        }
        if (slots_[at_].tag == tag_) return;
      }
    }
    const Slot* slots_;
    size_t mask_;
    uint32_t tag_;
    size_t at_;
  };
  Probe Find(uint64_t hash) const { return Probe(*this, hash); }

 private:
  std::vector<Slot> slots_;
};

}  // namespace folder_cache
