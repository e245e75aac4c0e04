#include "support/guarded_world.h"

#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace fs = std::filesystem;

namespace {

bool Inside(const std::string& path, const std::string& folder) {
  return path == folder || path.starts_with(folder + "/");
}

// Whether the path names an entry right in the folder.
bool DirectlyIn(std::string_view path, std::string_view folder) {
  return path.size() > folder.size() + 1 && path.starts_with(folder) &&
         path[folder.size()] == '/' && path.find('/', folder.size() + 1) == std::string_view::npos;
}

// Whether two states are the same but for the link folder and its entries.
bool SameButLinks(const HostSnapshot& a, const HostSnapshot& b, const std::string& devices) {
  auto kept = [&](const auto& entry) {
    return entry.first != devices && !DirectlyIn(entry.first, devices);
  };
  auto at = a.begin();
  auto bt = b.begin();
  for (;;) {
    while (at != a.end() && !kept(*at)) ++at;
    while (bt != b.end() && !kept(*bt)) ++bt;
    if (at == a.end() || bt == b.end()) return at == a.end() && bt == b.end();
    if (*at != *bt) return false;
    ++at;
    ++bt;
  }
}

// The target of a link's state, or none for any other entry.
std::optional<std::string_view> LinkTarget(std::string_view state) {
  const size_t arrow = state.find(" -> ");
  if (arrow == std::string_view::npos) return std::nullopt;
  return state.substr(arrow);
}

}  // namespace

GuardedWorld::GuardedWorld() {
  std::string pattern = (fs::temp_directory_path() / "datwacht-guard-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  parent_ = fs::canonical(pattern).string();
  TempWorld::WriteFile(parent_ + "/sentinel/keep.txt", "keep");
  TempWorld::MakeFolder(parent_ + "/TMP");
  TempWorld::MakeFolder(parent_ + "/ETC");

  // TempWorld makes its folder where the temporary folder is.
  const char* saved = getenv("TMPDIR");
  std::string saved_tmpdir = saved ? saved : "";
  setenv("TMPDIR", parent_.c_str(), 1);
  try {
    world_ = std::make_unique<TempWorld>();
  } catch (...) {
    saved ? setenv("TMPDIR", saved_tmpdir.c_str(), 1) : unsetenv("TMPDIR");
    throw;
  }
  saved ? setenv("TMPDIR", saved_tmpdir.c_str(), 1) : unsetenv("TMPDIR");
  watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  before_ = State();
}

GuardedWorld::~GuardedWorld() {
  if (watch_ >= 0) close(watch_);
  world_.reset();
  std::error_code ignored;
  fs::remove_all(parent_, ignored);
}

HostSnapshot GuardedWorld::State() const {
  // What the watch saw until now is in this state, and every folder in it
  // is watched from now on.
  Quiet();
  HostSnapshot state = SnapshotTree(parent_, {world_->DriveC(), world_->DriveE()});
  Watch(state);
  last_walk_ = state;
  return state;
}

void GuardedWorld::Settle() {
  before_ = State();
}

std::vector<std::string> GuardedWorld::ChangesOutsideDrives() const {
  return ChangesOutsideDrives(before_);
}

std::vector<std::string> GuardedWorld::ChangesOutsideDrives(const HostSnapshot& before) const {
  const std::string devices = world_->Prefix() + "/dosdevices";
  // Nothing seen since the last walk, which found the watched folders as
  // `before` has them: only the link folder, which is not watched, is read
  // again (the drive links come and go with each world).
  if (Quiet() && SameButLinks(before, last_walk_, devices)) {
    HostSnapshot links;
    for (const auto& entry : before)
      if (DirectlyIn(entry.first, devices)) links.insert(entry);
    return Changes(links, SnapshotTree(devices));
  }
  return Changes(before, State());
}

std::vector<std::string> GuardedWorld::ChangesOutsideDrivesButLinks(
    const HostSnapshot& before) const {
  if (Quiet() && SameButLinks(before, last_walk_, world_->Prefix() + "/dosdevices")) return {};
  return Changes(before, State());
}

std::vector<std::string> GuardedWorld::Changes(const HostSnapshot& before,
                                               HostSnapshot after) const {
  const std::string devices = world_->Prefix() + "/dosdevices";
  // The drive folders and the link folder change with their entries.
  for (const std::string& path : {world_->DriveC(), world_->DriveE(), devices}) {
    auto found = before.find(path);
    if (found != before.end() && after.count(path)) after[path] = found->second;
  }
  for (auto& [path, state] : after) {
    auto found = before.find(path);
    if (found != before.end() && DirectlyIn(path, devices) && LinkTarget(state) &&
        LinkTarget(state) == LinkTarget(found->second))
      state = found->second;
  }
  std::vector<std::string> changes;
  for (const std::string& change : SnapshotChanges(before, after)) {
    const std::string path = change.substr(change.find(' ') + 1);
    if (change.starts_with("created ") && DirectlyIn(path, devices)) {
      char* target = realpath(path.c_str(), nullptr);
      std::string resolved = target ? target : "";
      free(target);
      if (Inside(resolved, world_->DriveC()) || Inside(resolved, world_->DriveE())) continue;
      changes.push_back(change + " -> " + resolved);
      continue;
    }
    changes.push_back(change);
  }
  return changes;
}

// What may change a snapshot: entries made, removed, renamed or written,
// and their modes and times; reading a folder is no change.
constexpr uint32_t kChangeEvents = IN_ATTRIB | IN_CREATE | IN_DELETE | IN_DELETE_SELF | IN_MODIFY |
                                   IN_MOVE_SELF | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE;

// Every folder outside the drives but the link folder is watched, so that
// a check with nothing seen needs no walk. Without a watch on each there is
// none at all.
void GuardedWorld::Watch(const HostSnapshot& state) const {
  if (watch_ < 0) return;
  const std::string devices = world_->Prefix() + "/dosdevices";
  bool watched = inotify_add_watch(watch_, parent_.c_str(), kChangeEvents) >= 0;
  for (const auto& [path, entry] : state) {
    if (!watched) break;
    if (path == world_->DriveC() || path == world_->DriveE() || path == devices ||
        !S_ISDIR(std::stoul(entry)))
      continue;
    const int folder = inotify_add_watch(watch_, path.c_str(), kChangeEvents);
    watched = folder >= 0;
    if (path == world_->root()) world_watch_ = folder;
    if (path == world_->Prefix()) prefix_watch_ = folder;
  }
  if (!watched) {
    close(watch_);
    watch_ = -1;
  }
}

// Takes what was seen since the last look; false when anything was (or
// when there is no watch).
// A drive folder's and the link folder's own times and mode are not
// compared (see Changes), so their changes do not count here either.
bool GuardedWorld::Quiet() const {
  if (watch_ < 0) return false;
  bool quiet = true;
  alignas(inotify_event) char events[4096];
  ssize_t got;
  while ((got = read(watch_, events, sizeof events)) > 0) {
    for (ssize_t at = 0; quiet && at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      at += ssize_t(sizeof(inotify_event) + event->len);
      if (event->len == 0 || (event->mask & ~IN_ISDIR) != IN_ATTRIB) {
        quiet = false;
        break;
      }
      const std::string_view name = event->name;
      if (event->wd == world_watch_) {
        const std::string path = world_->root() + "/" + event->name;
        quiet = path == world_->DriveC() || path == world_->DriveE();
      } else {
        quiet = event->wd == prefix_watch_ && name == "dosdevices";
      }
    }
  }
  return quiet;
}
