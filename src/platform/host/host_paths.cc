#include "platform/host/host_paths.h"

namespace host {

HostPathParts SplitHostPath(std::string_view path) {
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {{}, path};
  // A root slash stands first, or at 2 after a colon ("C:/A").
  bool root = slash == 0 || (slash == 2 && path[1] == ':');
  return {path.substr(0, root ? slash + 1 : slash), path.substr(slash + 1)};
}

std::string JoinHostPath(std::string folder, std::string_view name) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  folder.append(name);
  return folder;
}

}  // namespace host
