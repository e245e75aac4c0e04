// The order in which "dir" shows a folder's entries, and in which their
// aliases are numbered: long names (CP850) compared byte for byte after
// upper-casing a-z, a name before the longer ones it begins; names equal so
// compared as they are, and equal long names by their host names, so that
// no two entries of a folder tie.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace folder_cache {

struct DirOrderName {
  std::string_view long_name;
  std::string_view host_name;
  uint32_t number = 0;  // the caller's, carried along
};

bool DirOrderBefore(const DirOrderName& a, const DirOrderName& b);

void SortInDirOrder(std::vector<DirOrderName>& names);

// Puts `items` in the order of `in_order`: the k-th becomes the one
// numbered in_order[k].number. In place, along each cycle of the order, so
// that a million entries are never held twice.
template <typename Item>
void PutInDirOrder(std::vector<Item>& items, const std::vector<DirOrderName>& in_order) {
  std::vector<bool> placed(in_order.size(), false);
  for (uint32_t start = 0; start < in_order.size(); ++start) {
    if (placed[start]) continue;
    const Item first = items[start];
    uint32_t at = start;
    for (uint32_t from = in_order[at].number; from != start; from = in_order[at].number) {
      placed[at] = true;
      items[at] = items[from];
      at = from;
    }
    placed[at] = true;
    items[at] = first;
  }
}

}  // namespace folder_cache
