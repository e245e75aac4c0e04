#include "platform/world/run_memory.h"

#include "platform/folder_cache/folder_cache.h"
#include "platform/host/host_paths.h"
#include "platform/world/world_state.h"

namespace {

// None of these is reset with a world.
uint64_t g_worlds_started = 0;
uint64_t g_drives_removed = 0;
uint64_t g_last_stamp = 0;

}  // namespace

void world_state::NoteNewWorld() {
  ForgetFolders();
  ++g_worlds_started;
}

void world_state::NoteDriveRemoved() {
  ++g_drives_removed;
}

uint64_t world_state::NewFolderStamp() {
  return ++g_last_stamp;
}

uint64_t DosWorldNumber() {
  world_state::EnsureStarted();
  return g_worlds_started;
}

uint64_t DosWorldGeneration() {
  return FolderCacheGeneration() + g_drives_removed;
}

uint64_t HeldFolderGeneration() {
  return FolderReadings();
}

void NoteFileCreated(const std::string& host_path) {
  HostPathParts parts = SplitHostPath(host_path);
  if (parts.folder.empty()) return;
  NoteFolderEntryAdded(std::string(parts.folder), parts.name);
}

void NoteFolderCreated(const std::string& host_path) {
  HostPathParts parts = SplitHostPath(host_path);
  if (parts.folder.empty()) return;
  NoteFolderEntryAdded(std::string(parts.folder), parts.name, true);
}

void NoteFileDeleted(const std::string& host_path) {
  HostPathParts parts = SplitHostPath(host_path);
  if (parts.folder.empty()) return;
  NoteFolderEntryRemoved(std::string(parts.folder), parts.name);
}
