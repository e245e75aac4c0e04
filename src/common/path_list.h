// The path list: the scan folder first, then the foreign folder prefixes met
// during the check, each once, in the order they were first met.
#pragma once

#include <utility>
#include <vector>

#include "common/text.h"

namespace common {

class PathList {
 public:
  PathList() = default;
  // The entries as given, the first one in slot 1; nothing is upper-cased or
  // merged.
  explicit PathList(std::vector<Text> entries) : entries_(std::move(entries)) {}

  // The scan folder alone, in slot 1.
  void Seed(const Text& scan_folder) { entries_.assign(1, scan_folder); }
  // Stores the prefix upper-cased unless an entry equals it already; the list
  // takes any number of them.
  void Update(const Text& prefix);

  int PathCount() const { return int(entries_.size()); }
  // Slots count from 1 as the list is shown: 1 is the scan folder.
  const Text& operator[](int slot) const { return entries_[size_t(slot - 1)]; }
  const std::vector<Text>& Entries() const { return entries_; }

 private:
  std::vector<Text> entries_;
};

}  // namespace common
