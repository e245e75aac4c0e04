#include "platform/files/folder_handle.h"

#include "platform/host/host_paths.h"
#include "platform/world/run_memory.h"

namespace {

// The one folder that holds a handle, and HeldFolderGeneration when it was
// opened: after another reading another folder may stand there.
struct Handle {
  std::string folder;
  HostFolder held = HostFolder::kNone;
  uint64_t generation = 0;
};
Handle g_handle;

// `act(folder, name)` on a listed file from its folder's handle: the check of
// a large folder walks its path once, not once per file. A name gone from the
// held folder is looked for by its path, as the folder may have been made
// anew there. A handle that took the last free one gives it back to the file.
HostError AtListedFile(const std::string& path, const auto& act) {
  auto by_path = [&] {
    return RetryingHostCall([&] { return act(HostFolder::kNone, path.c_str()); });
  };
  HostPathParts parts = SplitHostPath(path);
  if (parts.folder.empty()) return by_path();
  bool opened_now = false;
  HostFolder folder = FolderHandle(parts.folder, &opened_now);
  if (folder == HostFolder::kNone) return by_path();
  // The name runs to the end of the path, so it ends with its zero.
  HostError error = RetryingHostCall([&] { return act(folder, parts.name.data()); });
  if (error == HostError::kNone) return error;
  if (opened_now && error == HostError::kNoHandles) {
    ReleaseFolderHandle();
    return by_path();
  }
  if (error == HostError::kNotFound) return by_path();
  return error;
}

}  // namespace

HostFolder FolderHandle(std::string_view folder, bool* opened_now) {
  *opened_now = false;
  if (g_handle.held != HostFolder::kNone && g_handle.folder == folder) {
    if (g_handle.generation == HeldFolderGeneration()) return g_handle.held;
    // The new handle comes before the old one goes, so that the program
    // never holds fewer handles than before; without a free one the old
    // handle serves on.
    HostFolder fresh = OpenHostFolder(g_handle.folder);
    if (fresh == HostFolder::kNone) return g_handle.held;
    CloseHostFolder(g_handle.held);
    g_handle.held = fresh;
    g_handle.generation = HeldFolderGeneration();
    return fresh;
  }
  ReleaseFolderHandle();
  std::string path(folder);
  HostFolder held = OpenHostFolder(path);
  if (held != HostFolder::kNone) {
    g_handle = Handle{std::move(path), held, HeldFolderGeneration()};
    *opened_now = true;
  }
  return held;
}

bool FolderHandleCurrent(std::string_view folder) {
  return g_handle.held != HostFolder::kNone && g_handle.folder == folder &&
         g_handle.generation == HeldFolderGeneration();
}

void ReleaseFolderHandle() {
  CloseHostFolder(g_handle.held);
  g_handle = Handle{};
}

HostError OpenListedFile(const std::string& path, HostReadOpen how, HostFile* file,
                         HostStatus* status) {
  return AtListedFile(path, [&](HostFolder folder, const char* name) {
    return OpenHostFileToRead(folder, name, how, file, status);
  });
}

HostError StatListedFile(const std::string& path, bool follow_link, HostStatus* status) {
  return AtListedFile(path, [&](HostFolder folder, const char* name) {
    return StatHostName(folder, name, follow_link, status);
  });
}
