#include "support/fifo_gate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

FifoGate::FifoGate(std::string path) : path_(std::move(path)) {
  if (mkfifo(path_.c_str(), 0444) != 0) throw std::runtime_error("mkfifo failed: " + path_);
}

bool FifoGate::Pass() {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (held_ < 0) {
    // A writer's open that does not wait succeeds only while the run has the
    // pipe open. That may be an open for reading and writing that it gives
    // up again before it opens for reading only: the writer stays, so that
    // the run gets through either way, and at most this far.
    // Without root's rights the pipe must be writable for it, for a moment
    // in which a run that is still on its way could see it writable too.
    if (geteuid() != 0) chmod(path_.c_str(), 0644);
    held_ = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (geteuid() != 0) chmod(path_.c_str(), 0444);
    if (held_ < 0 && std::chrono::steady_clock::now() > give_up) return false;
    if (held_ < 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

FifoGate::~FifoGate() {
  if (held_ >= 0) close(held_);
}

void FifoGate::Release() {
  // Opened for reading and writing at once, a pipe never waits.
  if (held_ < 0) held_ = open(path_.c_str(), O_RDWR | O_CLOEXEC);
}
