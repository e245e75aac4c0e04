// A named pipe in a scanned folder, listed like any .DAT file: the run's open
// of it waits for a writer, so a test knows where the run is and may change
// the world before it lets the run go on.
#pragma once

#include <string>

class FifoGate {
 public:
  // Read-only, so that the run opens it for reading only and waits there.
  explicit FifoGate(std::string path);
  ~FifoGate();
  FifoGate(const FifoGate&) = delete;
  FifoGate& operator=(const FifoGate&) = delete;
  // Waits until the run has come to its open, then lets it through; false
  // when the run did not come within 30 seconds. The run may still be on its
  // way through when this returns, but it comes no further than the next
  // gate.
  bool Pass();
  // From now on until the gate goes, no run waits here: one that waits is
  // let through, and one that comes later finds a writer.
  void Release();

 private:
  std::string path_;
  int held_ = -1;
};
