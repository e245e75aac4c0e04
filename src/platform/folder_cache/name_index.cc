#include "platform/folder_cache/name_index.h"

#include "common/text.h"

namespace {

constexpr uint64_t kOffset = 14695981039346656037ull;
constexpr uint64_t kPrime = 1099511628211ull;

}  // namespace

uint64_t HashBytes(std::string_view text) {
  uint64_t hash = kOffset;
  for (char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * kPrime;
  return hash;
}

uint64_t HashUpper(std::string_view text) {
  uint64_t hash = kOffset;
  for (char c : text) hash = (hash ^ static_cast<unsigned char>(UpperChar(c))) * kPrime;
  return hash;
}

bool EqualUpper(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  return true;
}

void NameIndex::Reset(size_t count) {
  size_t capacity = 16;
  while (capacity < count * 2 + 2) capacity *= 2;
  slots_.assign(capacity, Slot{});
}

void NameIndex::Add(uint64_t hash, uint32_t number) {
  size_t mask = slots_.size() - 1;
  size_t at = hash & mask;
  while (slots_[at].number != kFree) at = (at + 1) & mask;
  slots_[at] = Slot{number, TagOf(hash)};
}
