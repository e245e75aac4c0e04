#include <vector>

#include "platform/host/host_folders.h"
#include "platform/host/host_paths.h"
#include "platform/host/host_roots.h"
#include "platform/host/win32_text.h"

namespace host {

// Win32 reaches names by their paths; a root held open without sharing its
// deletion cannot be renamed or removed while the world lasts, and a path
// whose way from its root passes a reparse point (a junction, a symbolic
// link) that lands elsewhere counts as leaving it.
namespace {

struct Root {
  std::string path;
  HANDLE handle = INVALID_HANDLE_VALUE;
};
std::vector<Root> g_roots;

bool Below(const std::string& root, const std::string& path, std::string_view* relative) {
  const std::string_view base = root.size() > 1 && root.back() == '/'
                                    ? std::string_view(root).substr(0, root.size() - 1)
                                    : std::string_view(root);
  if (path.size() < base.size() ||
      CompareStringOrdinal(WideOf(path.substr(0, base.size())).c_str(), -1, WideOf(base).c_str(),
                           -1, TRUE) != CSTR_EQUAL)
    return false;
  if (path.size() == base.size()) {
    *relative = {};
    return true;
  }
  if (path[base.size()] != '/') return false;
  *relative = std::string_view(path).substr(base.size() + 1);
  return true;
}

}  // namespace

void HoldHostRoots(const std::vector<std::string>& roots) {
  ReleaseHostRoots();
  for (const std::string& root : roots) AddHostRoot(root);
}

void AddHostRoot(const std::string& root) {
  HANDLE handle = CreateFileW(WidePathOf(root).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  g_roots.push_back(Root{root, handle});
}

void ReleaseHostRoots() {
  for (const Root& root : g_roots)
    if (root.handle != INVALID_HANDLE_VALUE) CloseHandle(root.handle);
  g_roots.clear();
}

std::optional<std::string> HostPathLeavingRoot(const std::string& path) {
  const Root* found = nullptr;
  std::string_view relative;
  for (const Root& root : g_roots) {
    std::string_view rest;
    if (Below(root.path, path, &rest) && (!found || root.path.size() > found->path.size())) {
      found = &root;
      relative = rest;
    }
  }
  if (!found) return std::nullopt;
  std::string walked = found->path;
  for (size_t at = 0; at < relative.size();) {
    size_t end = relative.find('/', at);
    if (end == std::string_view::npos) end = relative.size();
    walked = JoinHostPath(std::move(walked), relative.substr(at, end - at));
    at = end + 1;
    DWORD attributes = GetFileAttributesW(WidePathOf(walked).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    // A reparse point that lands below the root again (a volume mounted in
    // a folder of the drive) stays on the drive.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      std::optional<std::string> lands = CanonicalHostPath(walked);
      std::string_view inside;
      if (lands && Below(found->path, *lands, &inside)) continue;
      std::optional<std::string> target = CanonicalHostPath(path);
      return target ? *target : path;
    }
  }
  return std::nullopt;
}

}  // namespace host
