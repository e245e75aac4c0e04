// What the run remembers goes stale by its signals: a new world moves every
// one of them, and a file the program tells of is found at once, without
// its folder read again.
#include "platform/world/run_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "platform/folder_cache/folder_cache.h"
#include "platform/world/dos_world.h"
#include "support/temp_dos_world.h"

namespace world {

namespace {

struct Signals {
  uint64_t world = DosWorldNumber();
  uint64_t generation = DosWorldGeneration();
  uint64_t held = HeldFolderGeneration();
};

TEST(RunMemoryTest, ANewWorldMovesEverySignalAndNoneGoesBack) {
  TempDosWorld world;
  ResolveFileName("E:\\a.dat");
  const Signals before;
  world.Restart();
  const Signals after;
  EXPECT_GT(after.world, before.world);
  EXPECT_GT(after.generation, before.generation);
  EXPECT_GT(after.held, before.held);
}

TEST(RunMemoryTest, TheProgramsOwnChangesAreFoundWithoutAReading) {
  TempDosWorld world;
  const std::string path = world.DriveE() + "/KAZAA/Neu.dat";
  std::filesystem::create_directories(world.DriveE() + "/KAZAA");
  EXPECT_FALSE(ResolveFileName("E:\\KAZAA\\NEU.DAT").exists);
  const uint64_t readings = folder_cache::FolderHostReadings();
  uint64_t generation = DosWorldGeneration();

  TempWorld::WriteFile(path, "");
  NoteFileCreated(path);
  EXPECT_GT(DosWorldGeneration(), generation);
  generation = DosWorldGeneration();
  const HostName created = ResolveFileName("E:\\KAZAA\\NEU.DAT");
  EXPECT_TRUE(created.exists);
  EXPECT_EQ(created.path, path);
  EXPECT_EQ(folder_cache::FolderHostReadings(), readings);

  std::filesystem::remove(path);
  NoteFileDeleted(path);
  EXPECT_GT(DosWorldGeneration(), generation);
  EXPECT_FALSE(ResolveFileName("E:\\KAZAA\\NEU.DAT").exists);
}

}  // namespace

}  // namespace world
