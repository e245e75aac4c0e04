// A named pipe in a scanned folder, listed like any .DAT file: the run's open
// of it waits for a writer, so a test knows where the run is and may change
// the world before it lets the run go on.
#pragma once

#include <string>

class FifoGate {
 public:
  // Read-only, so that the run opens it for reading only and waits there.
  explicit FifoGate(std::string path);
  // Waits until the run waits in its open, then lets it through; false when
  // the run did not come within 30 seconds.
  bool Pass();
  // Makes sure no run waits here any more.
  void Release();

 private:
  std::string path_;
};
