/*
 * Holds one folder handle with its host path, and finds by comparing folder paths whether a file
 * lies directly in it and is reached through the handle.
 */
#include "platform/world/start_folder.h"

#include "platform/host/host_paths.h"

namespace world {

namespace {

host::HostFolder g_held = host::HostFolder::kNone;
std::string g_path;

}  // namespace

void HoldStartFolder(host::HostFolder held, std::string_view path) {
  g_held = held;
  g_path = held == host::HostFolder::kNone ? std::string() : std::string(path);
}

HostPlace PlaceOf(const std::string& path) {
  host::HostPathParts parts = host::SplitHostPath(path);
  // A file in a subfolder has a different folder part, so it keeps its whole path.
  if (g_held == host::HostFolder::kNone || parts.name.empty() || parts.folder != g_path)
    return {host::HostFolder::kNone, path};
  return {g_held, std::string(parts.name)};
}

}  // namespace world
