// Files whose long names are longer than a DOS path may be: each is opened
// and deleted by its alias, so the check goes on through the whole folder.
#include <gtest/gtest.h>

#include "support/run_program.h"
#include "support/run_texts.h"
#include "support/state_files.h"
#include "support/temp_world.h"

namespace {

TEST(LongNameRunTest, ChecksTheWholeFolder) {
  TempWorld world;
  std::string kazaa = world.DriveE() + "/KAZAA/";
  std::string start = world.DriveC() + "/START";
  // 251 characters are one too many for E:\KAZAA\ and the name; 255 is the
  // host's longest.
  const std::string defective = std::string(247, 'L') + ".dat";
  const std::string ok = std::string(251, 'M') + ".dat";
  MakeStateFile(kazaa + "A.DAT", "E:\\KAZAA\\A.MP3");
  MakeStateFile(kazaa + defective, "XX");
  MakeStateFile(kazaa + ok, "E:\\KAZAA\\M.MP3");
  MakeStateFile(kazaa + "Z.DAT", "E:\\KAZAA\\Z.MP3");

  ProgramRun run = RunProgram({"E:\\KAZAA"}, start);

  EXPECT_EQ(run.status, 0) << run.output;
  std::vector<std::string> lines = {"", "OK:     A.DAT - A.MP3", "DEFEKT: " + defective + " - ",
                                    "OK:     " + ok + " - M.MP3", "OK:     Z.DAT - Z.MP3"};
  const std::vector<std::string> summary = LogSummary({.defective = 1, .ok = 3});
  lines.insert(lines.end(), summary.begin(), summary.end());
  EXPECT_EQ(LogBody(start + "/datwacht.log"), Lines(lines));
  EXPECT_FALSE(TempWorld::Exists(kazaa + defective));
  EXPECT_TRUE(TempWorld::Exists(kazaa + ok));
  EXPECT_FALSE(TempWorld::Exists(start + "/datwacht.dum"));
}

}  // namespace
