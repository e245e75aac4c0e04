#include "platform/folder_cache/name_index.h"

#include <bit>
#include <cstring>

namespace folder_cache {

namespace {

constexpr uint64_t kOnes = 0x0101010101010101;
constexpr uint64_t kPrime = 0x9E3779B97F4A7C15;

// Eight bytes at a time: a folder of 100,000 names is hashed whole. The
// last word is filled up with zero bytes; on a little-endian host it is the
// text's last eight bytes, shifted.
uint64_t WordAt(std::string_view text, size_t at) {
  uint64_t word = 0;
  const size_t left = text.size() - at;
  if (left >= 8) {
    std::memcpy(&word, text.data() + at, 8);
    return word;
  }
  if (std::endian::native == std::endian::little && text.size() >= 8) {
    std::memcpy(&word, text.data() + text.size() - 8, 8);
    return word >> (8 * (8 - left));
  }
  for (size_t i = text.size(); i-- > at;) word = word << 8 | static_cast<unsigned char>(text[i]);
  return word;
}

// a-z upper-cased in all eight bytes at once; bytes from 128 up stay.
uint64_t UpperWord(uint64_t word) {
  const uint64_t low = word & (0x7F * kOnes);
  const uint64_t from_a = low + (0x80 - 'a') * kOnes;
  const uint64_t after_z = low + (0x80 - 'z' - 1) * kOnes;
  const uint64_t lower = from_a & ~after_z & ~word & (0x80 * kOnes);
  return word - (lower >> 2);
}

// Both halves of the hash depend on every byte: the index takes its slot
// from the lower half and its tag from the upper one.
uint64_t Finished(uint64_t hash) {
  hash ^= hash >> 33;
  hash *= 0xFF51AFD7ED558CCD;
  hash ^= hash >> 33;
  hash *= 0xC4CEB9FE1A85EC53;
  return hash ^ (hash >> 33);
}

template <bool kUpper>
uint64_t Hash(std::string_view text) {
  uint64_t hash = text.size() * kPrime;
  for (size_t at = 0; at < text.size(); at += 8) {
    const uint64_t word = WordAt(text, at);
    hash = (hash ^ (kUpper ? UpperWord(word) : word)) * kPrime;
    hash ^= hash >> 29;
  }
  return Finished(hash);
}

}  // namespace

uint64_t HashBytes(std::string_view text) {
  return Hash<false>(text);
}

uint64_t HashUpper(std::string_view text) {
  return Hash<true>(text);
}

bool EqualUpper(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t at = 0; at < a.size(); at += 8)
    if (UpperWord(WordAt(a, at)) != UpperWord(WordAt(b, at))) return false;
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

}  // namespace folder_cache
