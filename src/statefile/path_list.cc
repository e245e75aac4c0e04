#include "statefile/path_list.h"

#include "platform/run_end.h"

void UpdatePathList(RunState& run, const Text& prefix) {
  const Text entry = UpperCase(prefix);
  for (int i = 1; i <= run.PathCount; ++i)
    if (run.PathList[size_t(i)] == entry) return;
  // PathCount never points past the last slot, even on the way out.
  if (run.PathCount + 1 >= int(run.PathList.size())) RaiseRunTimeError(9);
  run.PathList[size_t(++run.PathCount)] = entry;
}
