// A scan folder given relative to its drive's current folder ("E:KAZAA"):
// every listed file is judged in the folder it was listed from, even when
// the same folder name lies once more inside it.
#include <gtest/gtest.h>

#include <string>

#include "support/host_snapshot.h"
#include "support/run_program.h"
#include "support/run_texts.h"
#include "support/state_files.h"
#include "support/temp_world.h"

namespace {

TEST(DriveRelativeScanTest, EveryFileIsJudgedAndDeletedWhereItWasListed) {
  TempWorld world;
  const std::string outer = world.DriveE() + "/KAZAA";
  const std::string inner = outer + "/KAZAA";
  for (const std::string& folder : {outer, inner})
    for (const char* name : {"A", "B", "C"})
      MakeStateFile(folder + "/" + name + ".DAT", std::string("..\\KAZAA\\") + name + ".AVI");
  const HostSnapshot inner_before = SnapshotTree(inner, {}, true);

  ProgramRun run = RunProgram({"E:KAZAA"}, world.DriveC() + "/START");

  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find(Lines({"Verzeichnispfad: E:KAZAA\\", "DEFEKT: A.DAT - \\A.AVI",
                                   "DEFEKT: B.DAT - \\B.AVI", "DEFEKT: C.DAT - \\C.AVI", "",
                                   "Pfade:", "E:KAZAA\\"})),
            std::string::npos)
      << run.output;
  for (const char* name : {"A", "B", "C"})
    EXPECT_FALSE(TempWorld::Exists(outer + "/" + name + ".DAT")) << name;
  EXPECT_EQ(SnapshotChanges(inner_before, SnapshotTree(inner, {}, true)),
            std::vector<std::string>{});
}

}  // namespace
