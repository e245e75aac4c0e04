// Download-state files of ten gigabytes and more: their sizes fill the
// listing's size column to its edge, and each verdict line names the file
// as it is, with no blank or digit of the listing before its name.
#include <gtest/gtest.h>

#include "support/run_program.h"
#include "support/run_texts.h"
#include "support/state_files.h"
#include "support/temp_world.h"

namespace {

TEST(BigFileRunTest, JudgesFilesOfAnySize) {
  TempWorld world;
  std::string kazaa = world.DriveE() + "/KAZAA/";
  std::string start = world.DriveC() + "/START";
  // Sparse: the trailer at the end of a hole.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"a9.dat", "9999999999"},
      {"b10.dat", "10000000000"},
      {"big file 11.dat", "100000000000"},
      {"d12.dat", "1000000000000"},
      {"e13.dat", "10000000000000"}};
  for (const auto& [name, size] : files)
    MakeStateFile(kazaa + name, "E:\\KAZAA\\" + name.substr(0, 3) + ".MP3", {"--sparse", size});

  ProgramRun run = RunProgram({"E:\\KAZAA", "/nokill"}, start);

  EXPECT_EQ(run.status, 0) << run.output;
  std::vector<std::string> lines = {""};
  for (const auto& [name, size] : files)
    lines.push_back("OK:     " + name + " - " + name.substr(0, 3) + ".MP3");
  int n = int(files.size());
  const std::vector<std::string> summary = LogSummary({.ok = n});
  lines.insert(lines.end(), summary.begin(), summary.end());
  EXPECT_EQ(LogBody(start + "/datwacht.log"), Lines(lines));
}

}  // namespace
