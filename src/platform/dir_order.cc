#include "platform/dir_order.h"

#include <algorithm>

#include "common/text.h"

namespace {

// Below zero, zero or above as `a` comes before, with or after `b`.
int CompareUpper(std::string_view a, std::string_view b) {
  size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    unsigned char x = static_cast<unsigned char>(UpperChar(a[i]));
    unsigned char y = static_cast<unsigned char>(UpperChar(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// The first eight bytes of a name upper-cased, big-endian and padded with
// zero bytes, which no name holds: keys compare as the names' beginnings do.
uint64_t KeyOf(std::string_view name) {
  uint64_t key = 0;
  for (size_t i = 0; i < 8; ++i)
    key = (key << 8) | (i < name.size() ? static_cast<unsigned char>(UpperChar(name[i])) : 0u);
  return key;
}

}  // namespace

bool DirOrderBefore(const DirOrderName& a, const DirOrderName& b) {
  if (int order = CompareUpper(a.long_name, b.long_name)) return order < 0;
  if (int order = a.long_name.compare(b.long_name)) return order < 0;
  return a.host_name < b.host_name;
}

void SortInDirOrder(std::vector<DirOrderName>& names) {
  // Most pairs are told apart by the keys of their first bytes alone.
  struct Keyed {
    uint64_t key;
    const DirOrderName* name;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(names.size());
  for (const DirOrderName& name : names) keyed.push_back(Keyed{KeyOf(name.long_name), &name});
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& first, const Keyed& second) {
    if (first.key != second.key) return first.key < second.key;
    return DirOrderBefore(*first.name, *second.name);
  });
  std::vector<DirOrderName> sorted;
  sorted.reserve(names.size());
  for (const Keyed& one : keyed) sorted.push_back(*one.name);
  names = std::move(sorted);
}
