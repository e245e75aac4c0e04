// Folders of the DOS world as paths: a folder's host path and DOS path, and
// whether two folders are one on the host.
#include <optional>
#include <string>

#include "platform/folder_cache/name_forms.h"
#include "platform/host/host_folders.h"
#include "platform/host/host_paths.h"
#include "platform/world/dos_world.h"
#include "platform/world/world_state.h"

namespace world {

std::string HostPathOf(const DosFolder& folder, const std::string& host_name) {
  state::EnsureStarted();
  const std::string& root = state::g_world.map.roots[folder.drive];
  // Room for the whole path, and for a file name below it, from the start.
  size_t size = root.size() + 1 + host_name.size() + 32;
  for (const std::string& name : folder.names) size += 1 + name.size();
  std::string path;
  path.reserve(size);
  path = root;
  for (const std::string& name : folder.names) path = host::JoinHostPath(std::move(path), name);
  if (!host_name.empty()) path = host::JoinHostPath(std::move(path), host_name);
  return path;
}

common::Text DosPathOf(const DosFolder& folder) {
  common::Text path;
  path += char('A' + folder.drive);
  path += ":\\";
  for (size_t i = 0; i < folder.names.size(); ++i) {
    if (i > 0) path += '\\';
    path += folder_cache::LongFormOf(folder.names[i]);
  }
  return path;
}

DosFolder FolderOf(const DosName& name) {
  DosFolder folder = name.folder;
  if (!name.host_name.empty()) folder.names.push_back(name.host_name);
  return folder;
}

bool SameHostFolder(const DosFolder& a, const DosFolder& b) {
  host::HostStatus first, second;
  return host::StatHostPath(HostPathOf(a), true, &first) == host::HostError::kNone &&
         host::StatHostPath(HostPathOf(b), true, &second) == host::HostError::kNone &&
         first.device == second.device && first.inode == second.inode;
}

bool IsExistingHostFolder(const std::string& path) {
  return host::IsHostFolder(path);
}

std::string ResolvedHostFolder(const std::string& path) {
  return host::CanonicalHostPath(path).value_or(path);
}

}  // namespace world
