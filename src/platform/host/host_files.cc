/*
 * Answers yes-or-no questions from the status calls that each host implements for itself, so
 * nothing here depends on the host. A status that cannot be had gives false.
 */
#include "platform/host/host_files.h"

namespace host {

bool IsReadOnly(HostFolder folder, const char* name) {
  HostStatus status;
  return StatHostName(folder, name, true, &status) == HostError::kNone &&
         status.kind != HostKind::kFolder && status.read_only;
}

bool IsSymbolicLink(HostFolder folder, const char* name) {
  HostStatus status;
  return StatHostName(folder, name, false, &status) == HostError::kNone &&
         status.kind == HostKind::kLink;
}

// Both numbers must match, since an inode is unique only within its device.
bool PathLeadsToHostFolder(const std::string& path, HostFolder folder) {
  HostStatus at_path, of_held;
  return StatHostPath(path, true, &at_path) == HostError::kNone &&
         StatusOfHostFolder(folder, &of_held) == HostError::kNone &&
         at_path.device == of_held.device && at_path.inode == of_held.inode;
}

}  // namespace host
