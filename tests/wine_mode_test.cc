// The test support's Wine mode: which entries of a world are Wine's own,
// and, under Wine, a world that Wine starts in and whose server goes with
// it.
#include "support/wine_mode.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "support/host_snapshot.h"
#include "support/run_program.h"
#include "support/temp_world.h"

namespace {

namespace fs = std::filesystem;

// Checks the classification against a table of paths, then follows one world through its whole
// life under Wine. The second test builds on its own order: it takes a snapshot, runs the program,
// compares, empties the drives and destroys the world. ServersOf counts servers through /proc once
// before the destruction and once after it.
TEST(WineKeepsEntryTest, TellsWinesEntriesFromTheRunsOnes) {
  TempWorld world;
  // A drive_c that belongs to no world.
  TempWorld::MakeFolder(world.root() + "/elsewhere/drive_c/windows");
  struct Case {
    std::string path;
    bool wines;
  };
  // Near misses sit beside the matches: "windows" counts directly under drive_c but not under
  // KAZAA, and com1 and COM12 count while com and comx, which lack a number, do not.
  const Case cases[] = {
      {world.DriveC() + "/windows", true},
      {world.DriveC() + "/users", true},
      {world.DriveC() + "/START", false},
      {world.DriveC() + "/KAZAA/windows", false},
      {world.DriveE() + "/windows", false},
      {world.DriveE() + "/users", false},
      {world.root() + "/elsewhere/drive_c/windows", false},
      {world.Prefix() + "/system.reg", true},
      {world.Prefix() + "/user.reg", true},
      {world.Prefix() + "/userdef.reg", true},
      {world.Prefix() + "/.update-timestamp", true},
      {world.Prefix() + "/wineserver", true},
      {world.Prefix() + "/other.reg", false},
      {world.Prefix() + "/dosdevices/com1", true},
      {world.Prefix() + "/dosdevices/COM12", true},
      {world.Prefix() + "/dosdevices/lpt1", true},
      {world.Prefix() + "/dosdevices/com", false},
      {world.Prefix() + "/dosdevices/comx", false},
      {world.Prefix() + "/dosdevices/d:", false},
      {world.Prefix() + "/dosdevices/c:", false},
  };
  for (const Case& c : cases) EXPECT_EQ(WineKeepsEntry(c.path), c.wines) << c.path;
}

// The Wine servers that serve `prefix`, by their environment.
int ServersOf(const std::string& prefix) {
  int servers = 0;
  // If /proc cannot be opened, the loop has no entries and the count is 0.
  std::error_code ignored;
  for (const auto& process : fs::directory_iterator("/proc", ignored)) {
    std::ifstream comm(process.path() / "comm");
    std::string name;
    // A process can end between the listing and this read; getline then fails and the process is
    // skipped.
    if (!std::getline(comm, name) || !name.starts_with("wineserver")) continue;
    std::ifstream environ(process.path() / "environ", std::ios::binary);
    const std::string entries{std::istreambuf_iterator<char>(environ), {}};
    // Entries in environ end with a NUL, so including it matches the whole value: a prefix ending
    // in "w1" does not match one ending in "w10".
    if (entries.find(std::string("WINEPREFIX=") + prefix + '\0') != std::string::npos) ++servers;
  }
  return servers;
}

TEST(WineWorldTest, BorrowsTheTemplatesSystemAndEndsItsServer) {
  if (!UnderWine()) GTEST_SKIP() << "only under Wine";
  // Held by pointer so that the test can destroy the world midway; the strings copied below
  // outlive it.
  auto world = std::make_unique<TempWorld>();
  const std::string prefix = world->Prefix();
  const std::string start = world->DriveC() + "/START";
  EXPECT_EQ(fs::read_symlink(world->DriveC() + "/windows"),
            fs::path(WineTemplate() + "/drive_c/windows"));
  for (const std::string& name : WinePrefixFiles())
    EXPECT_TRUE(fs::is_regular_file(prefix + "/" + name)) << name;

  // A run that changes nothing leaves the world's snapshot as it was,
  // whatever Wine added to it.
  const HostSnapshot before = SnapshotTree(world->root(), {}, true);
  ProgramRun run = RunProgram({"--version"}, start);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(TempWorld::Exists(world->DriveC() + "/users"));
  EXPECT_EQ(SnapshotChanges(before, SnapshotTree(world->root(), {}, true)),
            std::vector<std::string>{});
  // The server outlasts the run, which gives the 0 after the reset its meaning.
  EXPECT_EQ(ServersOf(prefix), 1);

  world->EmptyDrives();
  EXPECT_TRUE(fs::is_symlink(world->DriveC() + "/windows"));
  EXPECT_TRUE(fs::is_directory(start));

  world.reset();
  // ServersOf looks once without waiting, so the server must be gone when reset returns.
  EXPECT_EQ(ServersOf(prefix), 0);
  EXPECT_FALSE(TempWorld::Exists(prefix));
}

}  // namespace
