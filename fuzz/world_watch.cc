/*
 * Turns the kernel's inotify events into changes tagged with the caller's folder numbers. Watch
 * ties a watch descriptor to a number in folders_, and Look drains the queue and maps events back
 * through that table. Being unable to set up inotify or a watch ends the process.
 */
#include "world_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fail(const std::string& what) {
  fprintf(stderr, "world watch: %s\n", what.c_str());
  abort();
}

}  // namespace

WorldWatch::WorldWatch() : watch_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (watch_ < 0) Fail("no inotify");
}

WorldWatch::~WorldWatch() {
  close(watch_);
}

void WorldWatch::Watch(const std::string& path, size_t number) {
  const uint32_t changes = IN_ATTRIB | IN_CREATE | IN_DELETE | IN_DELETE_SELF | IN_MODIFY |
                           IN_MOVE_SELF | IN_MOVED_FROM | IN_MOVED_TO | IN_DONT_FOLLOW | IN_ONLYDIR;
  const int folder = inotify_add_watch(watch_, path.c_str(), changes);
  if (folder < 0) Fail("cannot watch " + path);
  // inotify returns the same descriptor for a folder already watched, so its number is replaced
  // instead of a second pair being added.
  for (auto& [known, its_number] : folders_)
    if (known == folder) {
      its_number = number;
      return;
    }
  folders_.emplace_back(folder, number);
}

bool WorldWatch::Look(const std::function<void(const Change&)>& seen) {
  bool whole = true;
  alignas(inotify_event) char events[4096];
  ssize_t got;
  // The descriptor is non-blocking, so read fails on an empty queue and ends the loop.
  while ((got = read(watch_, events, sizeof events)) > 0) {
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      at += ssize_t(sizeof(inotify_event) + event->len);
      // An overflow event carries descriptor -1, so it must be handled before the lookup.
      if (event->mask & IN_Q_OVERFLOW) {
        whole = false;
        continue;
      }
      auto known = folders_.begin();
      while (known != folders_.end() && known->first != event->wd) ++known;
      // A folder's watch ends when it goes; its last changes came before.
      if (known == folders_.end()) continue;
      if (event->mask & IN_IGNORED) {
        folders_.erase(known);
        continue;
      }
      seen({known->second, event->len > 0 ? std::string_view(event->name) : std::string_view(),
            event->mask});
    }
  }
  return whole;
}
