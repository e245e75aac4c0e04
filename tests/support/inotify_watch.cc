/*
 * Collects the events of the watched paths as one or-ed mask; the descriptor is non-blocking, so
 * Seen empties the queue and returns instead of waiting.
 */
#include "support/inotify_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

Watch::Watch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

Watch::~Watch() {
  close(fd_);
}

bool Watch::Add(const std::string& path, uint32_t mask) {
  return inotify_add_watch(fd_, path.c_str(), mask | IN_DONT_FOLLOW) >= 0;
}

uint32_t Watch::Seen() {
  uint32_t seen = 0;
  alignas(inotify_event) char buffer[65536];
  ssize_t got;
  while ((got = read(fd_, buffer, sizeof buffer)) > 0)
    for (char* at = buffer; at < buffer + got;) {
      auto* event = reinterpret_cast<inotify_event*>(at);
      seen |= event->mask;
      // A name of len bytes may follow each event, so the step varies.
      at += sizeof(inotify_event) + event->len;
    }
  return seen;
}
