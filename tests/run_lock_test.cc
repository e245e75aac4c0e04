// One run at a time per start directory: a second run started while the
// first one is held in the middle of its check ends with error 70 before it
// changes anything, and the first one ends as if alone.
#include <gtest/gtest.h>

#include "support/host_snapshot.h"
#include "support/open_gate.h"
#include "support/program_deadline.h"
#include "support/run_texts.h"
#include "support/running_program.h"
#include "support/state_files.h"
#include "support/temp_world.h"
#include "support/wine_mode.h"

namespace {

TEST(RunLockTest, ASecondRunInTheSameStartDirectoryEndsWithError70) {
  // The gate holds the open of the Wine server, which opens every file for
  // the prefix's programs: the second run would wait in its server as well.
  SKIP_UNDER_WINE("a gate on an open holds Wine's server and every run with it");
  TempWorld world;
  const std::string kazaa = world.DriveE() + "/KAZAA";
  const std::string start = world.DriveC() + "/START";
  MakeStateFile(kazaa + "/A.DAT", "E:\\KAZAA\\A.MP3");
  OpenGate gate(kazaa + "/B.DAT");
  if (!gate.Available()) GTEST_SKIP() << "no open gate without root";
  MakeStateFile(kazaa + "/KAPUTT.DAT", "..\\KAZAA\\KAPUTT.AVI");

  RunningProgram first = StartProgram({"E:\\KAZAA"}, start);
  bool held = gate.Hold();
  // The first run's work file and log as they are while it waits.
  HostSnapshot before = SnapshotTree(start, {}, true);
  RunningProgram second = StartProgram({"E:\\KAZAA"}, start);
  // On its own the second run cannot pass the gate either.
  bool second_ended = EndsWithin(second, kHungAfterSeconds);
  HostSnapshot during = SnapshotTree(start, {}, true);
  gate.Release();
  ProgramRun second_run = FinishProgramWithin(second, kHungAfterSeconds);
  ProgramRun first_run = FinishProgramWithin(first, kHungAfterSeconds);

  ASSERT_TRUE(held) << first_run.output;
  EXPECT_TRUE(second_ended);
  EXPECT_EQ(second_run.status, 70);
  // Right after the start-up lines, before the first command.
  EXPECT_TRUE(
      MaskAddress(second_run.output)
          .ends_with(Lines({"Verzeichnispfad: E:\\KAZAA\\"}) + Report("Zugriff nicht gestattet")))
      << second_run.output;
  EXPECT_TRUE(SnapshotChanges(before, during).empty());

  EXPECT_EQ(first_run.status, 0) << first_run.output;
  EXPECT_TRUE(first_run.output.ends_with("Zusammen 3  Dateien.\r\n")) << first_run.output;
  EXPECT_FALSE(TempWorld::Exists(kazaa + "/KAPUTT.DAT"));
  EXPECT_FALSE(TempWorld::Exists(start + "/datwacht.dum"));
}

// The lock goes with the run: the next run in the same directory is free.
TEST(RunLockTest, RunsOneAfterTheOtherBothGoThrough) {
  TempWorld world;
  MakeStateFile(world.DriveE() + "/KAZAA/A.DAT", "E:\\KAZAA\\A.MP3");
  for (int turn = 0; turn < 2; ++turn) {
    RunningProgram running = StartProgram({"E:\\KAZAA"}, world.DriveC() + "/START");
    ProgramRun run = FinishProgramWithin(running, kHungAfterSeconds);
    EXPECT_EQ(run.status, 0) << run.output;
  }
}

}  // namespace
