/*
 * Judges whether a folder changed by comparing modification times. A time under two seconds old
 * when stamped is marked unsettled, since a later change might leave it equal.
 */
#include "platform/folder_stamp.h"

namespace {

// File times advance in coarse steps (seconds on some file systems).
bool IsRecent(const timespec& time) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // A time in the future counts as recent too.
  return now.tv_sec - time.tv_sec < 2;
}

}  // namespace

FolderStamp StampOf(const struct stat& info) {
  return FolderStamp{info.st_mtim, IsRecent(info.st_mtim)};
}

bool HostChangedSince(const std::string& path, const FolderStamp& stamp, bool listed) {
  if (stamp.unsettled) return true;
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return listed;
  return info.st_mtim.tv_sec != stamp.changed.tv_sec ||
         info.st_mtim.tv_nsec != stamp.changed.tv_nsec;
}

void RenewStamp(const std::string& path, FolderStamp& stamp) {
  struct stat info {};
  // A failed stat leaves the old stamp.
  if (stat(path.c_str(), &info) == 0) stamp = StampOf(info);
}
