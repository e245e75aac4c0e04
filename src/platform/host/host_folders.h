// Folders and names on the host: what a name is, a folder's entries, new
// folders and links, and the space left. Host paths are the host's own
// bytes (UTF-8 on POSIX).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/host_clock.h"
#include "platform/host/host_error.h"

namespace host {

enum class HostKind : uint8_t {
  kFile,  // a regular file
  kFolder,
  kLink,    // a symbolic link, where links are not followed
  kDevice,  // a character or block device, or a pipe
  kOther,   // a socket, say
};

struct HostStatus {
  HostKind kind = HostKind::kOther;
  // Which file it is: the same pair is the same file while it lives.
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  HostTime changed;
  // Nobody may write it: Wine shows such a file as read-only.
  bool read_only = false;
};

// The status of `path`, of the link itself where `follow_link` is false.
HostError StatHostPath(const std::string& path, bool follow_link, HostStatus* status);
bool IsHostFolder(const std::string& path);
// Whether the entry at `path` leads elsewhere: a symbolic link; on Windows
// also a junction or any other reparse point, and under Wine a Unix link,
// which it shows as what it points to.
bool IsHostLink(const std::string& path);

// One entry of a folder being read; `name` lasts until the next entry.
struct HostFolderEntry {
  std::string_view name;
  bool is_folder = false;      // a folder, also behind a link
  bool is_plain_file = false;  // a regular file itself, no link; false when unknown
  // What the reading found of a regular file or a folder itself, no link,
  // where the host tells it with the names (`status_known`), as a status
  // would give it: one call for the folder instead of one for each entry.
  bool status_known = false;
  int64_t size = 0;
  HostTime changed;
};

// Reading a folder's entries, "." and ".." left out, in the host's order.
struct HostFolderReading;
// Nullptr when the folder cannot be read; `status` gets the folder's own,
// taken before its first entry.
HostFolderReading* StartHostFolderReading(const std::string& path, HostStatus* status);
bool NextHostFolderEntry(HostFolderReading* reading, HostFolderEntry* entry);
void EndHostFolderReading(HostFolderReading* reading);

bool MakeHostFolder(const std::string& path);
// A symbolic link at `link` to `target`.
bool MakeHostLink(const std::string& target, const std::string& link);
// What the symbolic link `link` points to, as written in it.
std::optional<std::string> ReadHostLink(const std::string& link);
// `path` with every link resolved, if it exists.
std::optional<std::string> CanonicalHostPath(const std::string& path);

// The bytes free for the user on the disk of `folder`; 0 if unknown.
int64_t HostFreeBytes(const std::string& folder);

}  // namespace host
