#include "support/open_gate.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "support/program_deadline.h"
#include "support/temp_world.h"

namespace {

// The gates stand for the check's own opens, in its order: a run started
// while one stands reads nothing ahead, whose opens would come first.
int g_gates = 0;

}  // namespace

OpenGate::OpenGate(const std::string& path) {
  if (g_gates++ == 0) setenv("DATWACHT_READ_AHEAD", "0", 1);
  if (!TempWorld::Exists(path)) TempWorld::WriteFile(path, "");
  group_ = fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC);
  if (group_ < 0) return;
  if (fanotify_mark(group_, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_ONDIR, AT_FDCWD, path.c_str()) != 0) {
    close(group_);
    group_ = -1;
  }
}

OpenGate::~OpenGate() {
  Release();
  if (--g_gates == 0) unsetenv("DATWACHT_READ_AHEAD");
}

bool OpenGate::Hold() {
  if (group_ < 0) return false;
  if (held_ >= 0) return true;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(kHungAfterSeconds);
  while (std::chrono::steady_clock::now() < give_up) {
    pollfd waiting{group_, POLLIN, 0};
    if (poll(&waiting, 1, 100) <= 0) continue;
    alignas(fanotify_event_metadata) char buffer[4096];
    ssize_t got = read(group_, buffer, sizeof buffer);
    if (got < ssize_t(sizeof(fanotify_event_metadata))) continue;
    // One open at a time comes here: the gate marks a single file, and the
    // program waits in each open it makes.
    auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
    if (event->fd >= 0 && (event->mask & FAN_OPEN_PERM)) {
      held_ = event->fd;
      return true;
    }
    if (event->fd >= 0) close(event->fd);
  }
  return false;
}

void OpenGate::Let() {
  if (held_ < 0) return;
  // The event's descriptor goes first: the program, let on, must not find
  // the file open here (a lease would be refused). The answer names the
  // event by the number alone.
  fanotify_response response{held_, FAN_ALLOW};
  close(held_);
  held_ = -1;
  if (write(group_, &response, sizeof response) < 0) {
    // The group closes at the latest in Release, which lets the open
    // through too.
  }
}

bool OpenGate::Pass() {
  if (!Hold()) return false;
  Let();
  return true;
}

void OpenGate::Release() {
  Let();
  // A group that closes lets every waiting open through and marks nothing.
  if (group_ >= 0) close(group_);
  group_ = -1;
}
