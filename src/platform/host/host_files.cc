/*
 * Both answers rest on one StatHostName call and are false when it fails, so false also covers a
 * missing name.
 */
#include "platform/host/host_files.h"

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
