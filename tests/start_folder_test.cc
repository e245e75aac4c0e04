// The log and the work file lie in the folder the run started in, and stay
// there when a parent of that folder is renamed mid-run and another folder
// of the same path put in its place: they are written, read and deleted
// through the folder held since the start, and the other folder's
// DATWACHT.DUM is never read nor deleted.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/open_gate.h"
#include "support/program_deadline.h"
#include "support/run_texts.h"
#include "support/running_program.h"
#include "support/state_files.h"
#include "support/temp_world.h"
#include "support/wine_mode.h"

namespace {

namespace fs = std::filesystem;

TEST(StartFolderTest, ARenamedParentSendsNeitherLogNorWorkFileElsewhere) {
  SKIP_UNDER_WINE("the gate holds a Linux open of the scan folder");
  TempWorld world;
  const std::string kazaa = world.DriveE() + "/KAZAA";
  MakeStateFile(kazaa + "/A.DAT", "E:\\KAZAA\\A.MP3");
  MakeStateFile(kazaa + "/KAPUTT.DAT", "..\\KAZAA\\KAPUTT.AVI");
  const std::string start = world.DriveC() + "/START";
  TempWorld::MakeFolder(start);
  // The scan folder's listing waits until C:\ is another folder.
  OpenGate gate(kazaa);
  if (!gate.Available()) GTEST_SKIP() << "no open gate without root";

  RunningProgram running = StartProgram({"E:\\KAZAA"}, start);
  const bool held = gate.Hold();
  const std::string moved = world.DriveC() + ".OLD";
  if (held) {
    fs::rename(world.DriveC(), moved);
    TempWorld::MakeFolder(start);
    TempWorld::WriteFile(start + "/DATWACHT.DUM", "decoy");
  }
  gate.Release();
  ProgramRun run = FinishProgramWithin(running, kHungAfterSeconds);

  ASSERT_TRUE(held) << run.output;
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(LogBody(moved + "/START/datwacht.log"),
            "\r\n" + Lines({"OK:     A.DAT - A.MP3", "DEFEKT: KAPUTT.DAT - KAPUTT.AVI", "",
                            "Zusammenfassung:", "", "Defekt: 1  Dateien.", "Pfad: 0  Dateien.",
                            "OK: 1  Dateien.", "NoFile: 0  Dateien.", "", "Zusammen 2  Dateien."}));
  EXPECT_FALSE(TempWorld::Exists(moved + "/START/datwacht.dum"));
  EXPECT_FALSE(TempWorld::Exists(moved + "/START/DATWACHT.DUM"));
  EXPECT_FALSE(TempWorld::Exists(kazaa + "/KAPUTT.DAT"));
  // The folder put in its place holds what the test put there, and nothing else.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(start)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"DATWACHT.DUM"});
  EXPECT_EQ(TempWorld::ReadFile(start + "/DATWACHT.DUM"), "decoy");
}

}  // namespace
