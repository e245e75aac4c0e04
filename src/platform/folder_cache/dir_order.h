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

}  // namespace folder_cache
