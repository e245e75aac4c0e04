/*
 * Searches the run's list linearly, then appends at its counted end.
 */
#include "statefile/path_list.h"

void UpdatePathList(RunState& run, const Text& prefix) {
  const Text entry = UpperCase(prefix);
  for (int i = 1; i <= run.PathCount; ++i)
    if (run.PathList[size_t(i)] == entry) return;
  // Makes push_back land in slot PathCount + 1: with count 0, slot 1.
  run.PathList.resize(size_t(run.PathCount) + 1);
  run.PathList.push_back(entry);
  ++run.PathCount;
}
