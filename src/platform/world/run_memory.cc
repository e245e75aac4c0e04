/*
 * Keeps three counters and combines them with the folder cache's counts into numbers a caller
 * compares to tell whether a kept answer still holds. The creation and deletion calls split a host
 * path into folder and name and pass the change to the cache, which moves its own count.
 */
#include "platform/world/run_memory.h"

#include "platform/folder_cache/folder_cache.h"
#include "platform/host/host_paths.h"
#include "platform/world/world_state.h"

namespace world {

namespace {

// None of these is reset with a world.
uint64_t g_worlds_started = 0;
uint64_t g_drives_removed = 0;
// Raised before it is returned, so the first stamp is 1 and 0 stays free to mean none.
uint64_t g_last_stamp = 0;

}  // namespace

void state::NoteNewWorld() {
  folder_cache::ForgetFolders();
  ++g_worlds_started;
}

void state::NoteDriveRemoved() {
  ++g_drives_removed;
}

uint64_t state::NewFolderStamp() {
  return ++g_last_stamp;
}

uint64_t DosWorldNumber() {
  // Comes first so that a world started by this very call is already counted in the answer.
  state::EnsureStarted();
  return g_worlds_started;
}

uint64_t DosWorldGeneration() {
  // Both parts only grow, so the sum moves when either does; removing a drive does not touch the
  // cache's own count.
  return folder_cache::FolderCacheGeneration() + g_drives_removed;
}

uint64_t HeldFolderGeneration() {
  return folder_cache::FolderReadings();
}

void NoteFileCreated(const std::string& host_path) {
  host::HostPathParts parts = host::SplitHostPath(host_path);
  if (parts.folder.empty()) return;
  folder_cache::NoteFolderEntryAdded(std::string(parts.folder), parts.name);
}

void NoteFolderCreated(const std::string& host_path) {
  host::HostPathParts parts = host::SplitHostPath(host_path);
  if (parts.folder.empty()) return;
  folder_cache::NoteFolderEntryAdded(std::string(parts.folder), parts.name, true);
}

void NoteFileDeleted(const std::string& host_path) {
  host::HostPathParts parts = host::SplitHostPath(host_path);
  if (parts.folder.empty()) return;
  folder_cache::NoteFolderEntryRemoved(std::string(parts.folder), parts.name);
}

}  // namespace world
