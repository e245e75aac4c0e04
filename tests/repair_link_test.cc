// The path repair passes through no link: a folder on the scan folder's
// drive that is a link to a folder off every drive ends the chain there.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/run_program.h"
#include "support/state_files.h"
#include "support/temp_world.h"

namespace {

namespace fs = std::filesystem;

TEST(RepairLinkTest, MakesNothingWhereALinkOnTheDriveLeads) {
  TempWorld world;
  const std::string outside = world.root() + "/OUTSIDE";
  TempWorld::MakeFolder(outside);
  fs::create_directory_symlink(outside, world.DriveE() + "/L");
  // The prefix D:\L\AB\X is as long as the scan folder E:\KAZAA\ .
  MakeStateFile(world.DriveE() + "/KAZAA/ALT.DAT", "D:\\L\\AB\\X.MP3");

  ProgramRun run = RunProgram({"E:\\KAZAA", "/nokill"}, world.DriveC() + "/START");

  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("PFAD:   ALT.DAT (D:\\L\\AB\\X) - .MP3"), std::string::npos)
      << run.output;
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_FALSE(TempWorld::Exists(world.DriveE() + "/AB"));
}

}  // namespace
