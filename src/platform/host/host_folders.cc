/*
 * Each answer comes from one StatHostPath call; a failed status gives false, and only IsReadOnly
 * looks through a link.
 */
#include "platform/host/host_folders.h"

bool IsReadOnly(const std::string& path) {
  HostStatus status;
  return StatHostPath(path, true, &status) == HostError::kNone &&
         status.kind != HostKind::kFolder && status.read_only;
}

bool IsSymbolicLink(const std::string& path) {
  HostStatus status;
  return StatHostPath(path, false, &status) == HostError::kNone && status.kind == HostKind::kLink;
}
