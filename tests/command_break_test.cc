// Ctrl+C while a command runs: the listing of the scan folder is cut short
// as DOS would cut it, and the run then ends as interrupted instead of
// judging and deleting on what was listed so far.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "support/host_snapshot.h"
#include "support/open_gate.h"
#include "support/running_program.h"
#include "support/state_files.h"
#include "support/temp_world.h"
#include "support/wine_mode.h"

namespace {

TEST(CommandBreakTest, CtrlCDuringTheListingEndsTheRunBeforeAnyDeletion) {
  // Wine hands Ctrl+C to the program on a thread that its server starts, and
  // a gate on an open holds that server: no point of the listing can be held
  // with the break surely taken.
  SKIP_UNDER_WINE("a gate on an open holds Wine's server, which starts the Ctrl+C thread");
  TempWorld world;
  const std::string kazaa = world.DriveE() + "/KAZAA";
  const std::string start = world.DriveC() + "/START";
  MakeStateFolder(kazaa, 200, "E:\\KAZAA\\", {"--mix", "0,1,0,0", "--payload", "10"});
  const HostSnapshot before = SnapshotTree(kazaa);
  // Without reading ahead, the scan folder is first opened by the listing
  // of its state files, once the command has begun writing the work file.
  OpenGate gate(kazaa);
  if (!gate.Available()) GTEST_SKIP() << "no open gate without root";

  RunningProgram running = StartProgram({"E:\\KAZAA"}, start, {"DATWACHT_READ_AHEAD=0"});
  const bool held = gate.Hold();
  kill(running.pid, SIGINT);
  gate.Release();
  ProgramRun run = FinishProgram(running);

  ASSERT_TRUE(held) << run.output;
  EXPECT_EQ(run.status, 130) << run.output;
  EXPECT_TRUE(run.output.ends_with("*Unterbrochen*")) << run.output;
  EXPECT_EQ(run.output.find("DEFEKT: "), std::string::npos);
  // The listing stops short of its entries and its footer.
  const std::string listed = TempWorld::ReadFile(start + "/datwacht.dum");
  EXPECT_NE(listed.find("Verzeichnis von E:\\KAZAA"), std::string::npos) << listed;
  EXPECT_EQ(listed.find(".DAT"), std::string::npos) << listed;
  EXPECT_EQ(listed.find("Datei(en)"), std::string::npos) << listed;
  EXPECT_TRUE(SnapshotChanges(before, SnapshotTree(kazaa)).empty());
}

}  // namespace
