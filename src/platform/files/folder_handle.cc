#include "platform/files/folder_handle.h"

#include "platform/host/host_paths.h"
#include "platform/world/run_memory.h"

namespace files {

namespace {

// The one folder that holds a handle, and HeldFolderGeneration when it was
// opened: after another reading another folder may stand there.
struct Handle {
  std::string folder;
  host::HostFolder held = host::HostFolder::kNone;
  uint64_t generation = 0;
};
Handle g_handle;

// `act(folder, name)` on a listed file from its folder's handle: the check of
// a large folder walks its path once, not once per file. A name gone from the
// held folder is looked for by its path, as the folder may have been made
// anew there. A handle that took the last free one gives it back to the file.
host::HostError AtListedFile(const std::string& path, const auto& act) {
  auto by_path = [&] {
    return host::RetryingHostCall([&] { return act(host::HostFolder::kNone, path.c_str()); });
  };
  host::HostPathParts parts = host::SplitHostPath(path);
  if (parts.folder.empty()) return by_path();
  bool opened_now = false;
  host::HostFolder folder = FolderHandle(parts.folder, &opened_now);
  if (folder == host::HostFolder::kNone) return by_path();
  // The name runs to the end of the path, so it ends with its zero.
  host::HostError error = host::RetryingHostCall([&] { return act(folder, parts.name.data()); });
  if (error == host::HostError::kNone) return error;
  if (opened_now && error == host::HostError::kNoHandles) {
    ReleaseFolderHandle();
    return by_path();
  }
  if (error == host::HostError::kNotFound) return by_path();
  return error;
}

}  // namespace

host::HostFolder FolderHandle(std::string_view folder, bool* opened_now) {
  *opened_now = false;
  if (g_handle.held != host::HostFolder::kNone && g_handle.folder == folder) {
    if (g_handle.generation == world::HeldFolderGeneration()) return g_handle.held;
    // The new handle comes before the old one goes, so that the program
    // never holds fewer handles than before; without a free one the old
    // handle serves on.
    host::HostFolder fresh = host::OpenHostFolder(g_handle.folder);
    if (fresh == host::HostFolder::kNone) return g_handle.held;
    host::CloseHostFolder(g_handle.held);
    g_handle.held = fresh;
    g_handle.generation = world::HeldFolderGeneration();
    return fresh;
  }
  ReleaseFolderHandle();
  std::string path(folder);
  host::HostFolder held = host::OpenHostFolder(path);
  if (held != host::HostFolder::kNone) {
    g_handle = Handle{std::move(path), held, world::HeldFolderGeneration()};
    *opened_now = true;
  }
  return held;
}

bool FolderHandleCurrent(std::string_view folder) {
  return g_handle.held != host::HostFolder::kNone && g_handle.folder == folder &&
         g_handle.generation == world::HeldFolderGeneration();
}

void ReleaseFolderHandle() {
  host::CloseHostFolder(g_handle.held);
  g_handle = Handle{};
}

host::HostError OpenListedFile(const std::string& path, host::HostReadOpen how,
                               host::HostFile* file, host::HostStatus* status) {
  return AtListedFile(path, [&](host::HostFolder folder, const char* name) {
    return host::OpenHostFileToRead(folder, name, how, file, status);
  });
}

host::HostError StatListedFile(const std::string& path, bool follow_link,
                               host::HostStatus* status) {
  return AtListedFile(path, [&](host::HostFolder folder, const char* name) {
    return host::StatHostName(folder, name, follow_link, status);
  });
}

}  // namespace files
