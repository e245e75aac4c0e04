#include "platform/folder_cache/folder_stamp.h"

namespace {

// File times advance in coarse steps (seconds on some file systems).
bool IsRecent(const HostTime& time) {
  return HostNow().seconds - time.seconds < 2;
}

}  // namespace

FolderStamp StampOf(const HostStatus& status) {
  return FolderStamp{status.changed, IsRecent(status.changed)};
}

bool HostChangedSince(const std::string& path, const FolderStamp& stamp, bool listed) {
  if (stamp.unsettled) return true;
  HostStatus status;
  if (StatHostPath(path, true, &status) != HostError::kNone) return listed;
  return status.changed != stamp.changed;
}

void RenewStamp(const std::string& path, FolderStamp& stamp) {
  // Read again when next asked anyway: the time would change nothing.
  if (stamp.unsettled) return;
  HostStatus status;
  if (StatHostPath(path, true, &status) == HostError::kNone) stamp = StampOf(status);
}
