/*
 * Upper-cases a prefix and appends it unless a linear search finds it already.
 */
#include "common/path_list.h"

#include <algorithm>

namespace common {

void PathList::Update(const Text& prefix) {
  Text entry = UpperCase(prefix);
  if (std::find(entries_.begin(), entries_.end(), entry) == entries_.end())
    entries_.push_back(std::move(entry));
}

}  // namespace common
