// The DOS world's own state, shared by its files (drives, dos_names,
// dos_paths, run_memory) and by nothing above them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/world/dos_world.h"
#include "platform/world/drive_map.h"

namespace world::state {

struct World {
  bool started = false;
  DriveMap map;
  int current = 2;
  std::array<DosFolder, 26> folders;
  // A stamp names what a drive's current folder holds; a new one for each
  // change (see CurrentFolders).
  std::array<uint64_t, 26> stamps{};
  // Each drive's folder before the last change and its stamp (0: none).
  // The check of each file goes into the scan folder and back: the two
  // are swapped, not copied, and keep their stamps.
  std::array<DosFolder, 26> before;
  std::array<uint64_t, 26> before_stamps{};
  bool comspec_built_in = true;
};

extern World g_world;

// Starts the world from the host's drives when nothing has started one.
void EnsureStarted();

// The host path of a drive's current folder, made once for the stamp and
// the root it was made from: a relative name, and the per-file name in the
// folder being checked, start from it without walking the folders above it
// again.
struct CurrentFolderPath {
  uint64_t stamp = 0;
  std::string root;
  std::string host;
  // Its folders' long names' sizes added up: the size of its DOS path less
  // "E:\" and the backslashes.
  size_t long_sizes = 0;
};
const CurrentFolderPath& PathOfCurrentFolder(int drive);

// What the world itself tells run_memory.
// A new world: every folder read is forgotten.
void NoteNewWorld();
// A drive taken away: a name found on it may now be on another folder.
void NoteDriveRemoved();
// A stamp no current folder of this run had before.
uint64_t NewFolderStamp();

}  // namespace world::state
