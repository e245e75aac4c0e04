#include "platform/world/start_folder.h"

#include "platform/host/host_paths.h"

namespace {

HostFolder g_held = HostFolder::kNone;
std::string g_path;

}  // namespace

void HoldStartFolder(HostFolder held, std::string_view path) {
  g_held = held;
  g_path = held == HostFolder::kNone ? std::string() : std::string(path);
}

HostPlace PlaceOf(const std::string& path) {
  HostPathParts parts = SplitHostPath(path);
  if (g_held == HostFolder::kNone || parts.name.empty() || parts.folder != g_path)
    return {HostFolder::kNone, path};
  return {g_held, std::string(parts.name)};
}
