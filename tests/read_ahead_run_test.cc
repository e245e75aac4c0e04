// A run that reads ahead and one that does not (DATWACHT_READ_AHEAD=0) print
// the same bytes, write the same log and leave the same files, in delete
// mode too: with hard links between defective files, links, pipes and
// files that are no state files among them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/state_files.h"
#include "support/temp_world.h"
#include "support/wine_mode.h"

namespace {

namespace fs = std::filesystem;

struct RunResult {
  std::string output;
  std::string log;  // without its first line, which holds the time
  int status = -1;
  std::vector<std::string> left;  // what is on E: after the run
};

// Every entry below `top`, links not followed: its path, its kind and the
// bytes of a file. Times stay out, as the folders are made anew each run.
std::vector<std::string> EntriesBelow(const std::string& top) {
  std::vector<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(top)) {
    const fs::file_status status = entry.symlink_status();
    std::string line = entry.path().string().substr(top.size());
    line += ' ';
    line += std::to_string(int(status.type()));
    if (status.type() == fs::file_type::regular) {
      line += ' ';
      line += TempWorld::ReadFile(entry.path());
    }
    entries.push_back(line);
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

struct Folder {
  const char* label;
  std::vector<std::string> arguments;
  bool strangers;  // links, pipes and hard links beside the state files
};

class ReadAheadRunTest : public testing::TestWithParam<Folder> {
 protected:
  std::string Kazaa() const { return world_.DriveE() + "/KAZAA"; }
  std::string Start() const { return world_.DriveC() + "/START"; }

  void MakeFolder(bool strangers) {
    world_.EmptyDrives();
    MakeStateFolder(Kazaa(), 400, "E:\\KAZAA\\",
                    {"--long-names", "--other", "D:\\KAZAA\\", "--seed", "11"});
    if (!strangers) return;
    MakeStateFile(Kazaa() + "/KAPUTT1.DAT", "KAPUTT");
    ASSERT_EQ(link((Kazaa() + "/KAPUTT1.DAT").c_str(), (Kazaa() + "/KAPUTT2.DAT").c_str()), 0);
    MakeStateFile(Kazaa() + "/GUT.DAT", "E:\\KAZAA\\GUT.MP3");
    ASSERT_EQ(link((Kazaa() + "/GUT.DAT").c_str(), (Kazaa() + "/ZWEITER.DAT").c_str()), 0);
    if (UnderWine()) return;
    MakeStateFile(world_.root() + "/outside.dat", "E:\\KAZAA\\DRAUSSEN.MP3");
    fs::create_symlink(world_.root() + "/outside.dat", Kazaa() + "/LINK.DAT");
    fs::create_symlink(world_.root() + "/nothing", Kazaa() + "/LEER.DAT");
    ASSERT_EQ(mkfifo((Kazaa() + "/ROHR.DAT").c_str(), 0644), 0);
    TempWorld::MakeFolder(Kazaa() + "/ORDNER.DAT");
  }

  RunResult Run(const Folder& folder, bool read_ahead) {
    MakeFolder(folder.strangers);
    RunResult result;
    ProgramRun run = RunProgram(folder.arguments, Start(),
                                {read_ahead ? "DATWACHT_READ_AHEAD=1" : "DATWACHT_READ_AHEAD=0"});
    result.output = run.output;
    result.status = run.status;
    std::string log = TempWorld::ReadFile(Start() + "/datwacht.log");
    result.log = log.substr(std::min(log.size(), log.find('\n')));
    result.left = EntriesBelow(world_.DriveE());
    return result;
  }

  TempWorld world_;
};

TEST_P(ReadAheadRunTest, TheSameBytesWithAndWithoutIt) {
  const RunResult without = Run(GetParam(), false);
  const RunResult with = Run(GetParam(), true);
  EXPECT_EQ(with.status, without.status);
  EXPECT_EQ(with.output, without.output);
  EXPECT_EQ(with.log, without.log);
  EXPECT_EQ(with.left, without.left);
  // The runs went through the folder: some lines of each verdict.
  for (const char* verdict : {"\r\nOK:     ", "\r\nDEFEKT: ", "\r\nPFAD:   ", "\r\nNOFILE: "})
    EXPECT_NE(with.output.find(verdict), std::string::npos) << verdict;
}

INSTANTIATE_TEST_SUITE_P(
    Folders, ReadAheadRunTest,
    testing::Values(Folder{"Checked", {"E:\\KAZAA\\", "/nokill"}, false},
                    Folder{"Deleting", {"E:\\KAZAA\\"}, false},
                    Folder{"StrangersChecked", {"E:\\KAZAA\\", "/nokill"}, true},
                    Folder{"StrangersDeleting", {"E:\\KAZAA\\"}, true}),
    [](const testing::TestParamInfo<Folder>& info) { return std::string(info.param.label); });

}  // namespace
