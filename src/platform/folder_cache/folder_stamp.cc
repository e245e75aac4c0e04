#include "platform/folder_cache/folder_stamp.h"

namespace folder_cache {

namespace {

// File times advance in coarse steps (seconds on some file systems).
bool IsRecent(const host::HostTime& time) {
  return host::HostNow().seconds - time.seconds < 2;
}

}  // namespace

FolderStamp StampOf(const host::HostStatus& status) {
  return FolderStamp{status.changed, IsRecent(status.changed)};
}

bool HostChangedSince(const std::string& path, const FolderStamp& stamp, bool listed) {
  if (stamp.unsettled) return true;
  host::HostStatus status;
  if (host::StatHostPath(path, true, &status) != host::HostError::kNone) return listed;
  return status.changed != stamp.changed;
}

void RenewStamp(const std::string& path, FolderStamp& stamp) {
  // Read again when next asked anyway: the time would change nothing.
  if (stamp.unsettled) return;
  host::HostStatus status;
  if (host::StatHostPath(path, true, &status) == host::HostError::kNone) stamp = StampOf(status);
}

}  // namespace folder_cache
