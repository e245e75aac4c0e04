#include "platform/folder_cache/dir_order.h"

#include <algorithm>
#include <string>

#include "common/text.h"

namespace folder_cache {

namespace {

// Below zero, zero or above as `a` comes before, with or after `b`.
int CompareUpper(std::string_view a, std::string_view b) {
  size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    unsigned char x = static_cast<unsigned char>(common::UpperChar(a[i]));
    unsigned char y = static_cast<unsigned char>(common::UpperChar(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// Eight bytes of a name from `at`, big-endian and padded with zero bytes,
// which no name holds: keys compare as the names' beginnings do.
uint64_t KeyOf(std::string_view name, size_t at) {
  uint64_t key = 0;
  for (size_t i = at; i < at + 8; ++i)
    key = (key << 8) | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
  return key;
}

// Names equal after upper-casing.
bool EqualUpperBefore(const DirOrderName& a, const DirOrderName& b) {
  if (int order = a.long_name.compare(b.long_name)) return order < 0;
  return a.host_name < b.host_name;
}

}  // namespace

bool DirOrderBefore(const DirOrderName& a, const DirOrderName& b) {
  if (int order = CompareUpper(a.long_name, b.long_name)) return order < 0;
  return EqualUpperBefore(a, b);
}

void SortInDirOrder(std::vector<DirOrderName>& names) {
  // The long names are upper-cased once, so that comparing them is comparing
  // bytes; most pairs are told apart by the keys of their first sixteen
  // bytes alone (names of a download folder often share their first eight).
  struct Keyed {
    uint64_t key;
    uint64_t next_key;
    uint32_t upper_at;
    uint32_t at;  // in `names`
  };
  std::string joined;
  std::vector<Keyed> keyed;
  keyed.reserve(names.size());
  for (uint32_t at = 0; at < names.size(); ++at) {
    keyed.push_back(Keyed{0, 0, uint32_t(joined.size()), at});
    joined.append(names[at].long_name);
  }
  std::string upper = common::UpperCase(joined);
  // A folder of a million names sorts in what it must hold, no more.
  std::string().swap(joined);
  auto upper_of = [&](const Keyed& one) {
    return std::string_view(upper).substr(one.upper_at, names[one.at].long_name.size());
  };
  for (Keyed& one : keyed) {
    one.key = KeyOf(upper_of(one), 0);
    one.next_key = KeyOf(upper_of(one), 8);
  }
  std::sort(keyed.begin(), keyed.end(), [&](const Keyed& first, const Keyed& second) {
    if (first.key != second.key) return first.key < second.key;
    if (first.next_key != second.next_key) return first.next_key < second.next_key;
    if (int order = upper_of(first).compare(upper_of(second))) return order < 0;
    return EqualUpperBefore(names[first.at], names[second.at]);
  });
  std::string().swap(upper);
  // Each place takes the name `at` gives it, cycle by cycle, in place.
  constexpr uint32_t kPlaced = UINT32_MAX;
  for (uint32_t start = 0; start < names.size(); ++start) {
    if (keyed[start].at == kPlaced) continue;
    const DirOrderName first = names[start];
    uint32_t place = start;
    while (keyed[place].at != start) {
      const uint32_t from = keyed[place].at;
      names[place] = names[from];
      keyed[place].at = kPlaced;
      place = from;
    }
    names[place] = first;
    keyed[place].at = kPlaced;
  }
}

}  // namespace folder_cache
