// Folders of the DOS world as paths: a folder's host path and DOS path, and
// whether two folders are one on the host.
#include <optional>
#include <string>

#include "platform/folder_cache/name_forms.h"
#include "platform/host/host_folders.h"
#include "platform/host/host_paths.h"
#include "platform/world/dos_world.h"
#include "platform/world/world_state.h"

std::string HostPathOf(const DosFolder& folder, const std::string& host_name) {
  world_state::EnsureStarted();
  const std::string& root = world_state::g_world.map.roots[folder.drive];
  // Room for the whole path, and for a file name below it, from the start.
  size_t size = root.size() + 1 + host_name.size() + 32;
  for (const std::string& name : folder.names) size += 1 + name.size();
  std::string path;
  path.reserve(size);
  path = root;
  for (const std::string& name : folder.names) path = JoinHostPath(std::move(path), name);
  if (!host_name.empty()) path = JoinHostPath(std::move(path), host_name);
  return path;
}

Text DosPathOf(const DosFolder& folder) {
  Text path;
  path += char('A' + folder.drive);
  path += ":\\";
  for (size_t i = 0; i < folder.names.size(); ++i) {
    if (i > 0) path += '\\';
    path += LongFormOf(folder.names[i]);
  }
  return path;
}

DosFolder FolderOf(const DosName& name) {
  DosFolder folder = name.folder;
  if (!name.host_name.empty()) folder.names.push_back(name.host_name);
  return folder;
}

bool SameHostFolder(const DosFolder& a, const DosFolder& b) {
  HostStatus first, second;
  return StatHostPath(HostPathOf(a), true, &first) == HostError::kNone &&
         StatHostPath(HostPathOf(b), true, &second) == HostError::kNone &&
         first.device == second.device && first.inode == second.inode;
}

bool IsExistingHostFolder(const std::string& path) {
  return IsHostFolder(path);
}

std::string ResolvedHostFolder(const std::string& path) {
  return CanonicalHostPath(path).value_or(path);
}
