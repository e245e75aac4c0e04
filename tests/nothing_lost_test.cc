// On a large mixed folder, a run deletes the defective files and nothing
// else: every other file keeps its bytes, its permissions and its time, and
// with "/nokill" nothing at all changes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "support/host_snapshot.h"
#include "support/run_program.h"
#include "support/state_files.h"
#include "support/temp_world.h"

namespace {

constexpr int kGenerated = 3000;
constexpr int kDefective = kGenerated / 10;  // the generator's exact share

// Every entry below `top` gets a time long past, so that a file written
// again shows even within the same second.
void AgeEverything(const std::string& top) {
  const timespec long_ago[2] = {{1065182709, 0}, {1065182709, 0}};
  HostSnapshot entries = SnapshotTree(top);
  for (const auto& [path, state] : entries)
    utimensat(AT_FDCWD, path.c_str(), long_ago, AT_SYMLINK_NOFOLLOW);
  utimensat(AT_FDCWD, top.c_str(), long_ago, 0);
}

// The files of `folder` (a host path) that the output names in DEFEKT lines;
// their long names are their host names here.
std::set<std::string> DefectiveFiles(const HostSnapshot& before, const std::string& folder,
                                     const std::string& output) {
  std::set<std::string> files;
  for (const auto& [path, state] : before) {
    if (!path.starts_with(folder + "/")) continue;
    const std::string name = path.substr(folder.size() + 1);
    if (output.find("\r\nDEFEKT: " + name + " - ") != std::string::npos) files.insert(path);
  }
  return files;
}

class NothingLostTest : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    const std::string kazaa = Kazaa();
    MakeStateFolder(kazaa, kGenerated, "E:\\KAZAA\\",
                    {"--long-names", "--other", "D:\\KAZAA\\", "--payload", "700", "--seed", "7"});
    // Beside them: a large sparse file, a read-only one, an empty one, a
    // name with an umlaut, files that are no state files, a folder named
    // like one and the files in it.
    MakeStateFile(kazaa + "/GROSS.DAT", "E:\\KAZAA\\GROSS.AVI", {"--sparse", "50000000"});
    MakeStateFile(kazaa + "/NURLESEN.DAT", "E:\\KAZAA\\NURLESEN.MP3");
    chmod((kazaa + "/NURLESEN.DAT").c_str(), 0444);
    TempWorld::WriteFile(kazaa + "/LEER.DAT", "");
    MakeStateFile(kazaa + "/Müll.dat", "D:\\KAZAA\\MÜLL.MP3");
    TempWorld::WriteFile(kazaa + "/LIESMICH.TXT", "kein Zustand");
    TempWorld::MakeFolder(kazaa + "/ORDNER.DAT");
    TempWorld::MakeFolder(kazaa + "/UNTER");
    MakeStateFile(kazaa + "/ORDNER.DAT/KAPUTT.DAT", "KAPUTT");
    MakeStateFile(kazaa + "/UNTER/KAPUTT.DAT", "KAPUTT");
    AgeEverything(world_.DriveE());
  }
  std::string Kazaa() const { return world_.DriveE() + "/KAZAA"; }

  TempWorld world_;
};

TEST_P(NothingLostTest, OnlyDefectiveFilesGoAndOnlyInDeleteMode) {
  const bool delete_mode = GetParam();
  HostSnapshot before = SnapshotTree(world_.DriveE(), {}, true);

  std::vector<std::string> arguments = {"E:\\KAZAA"};
  if (!delete_mode) arguments.push_back("/nokill");
  ProgramRun run = RunProgram(arguments, world_.DriveC() + "/START");

  ASSERT_EQ(run.status, 0) << run.output.substr(run.output.size() - 500);
  const std::set<std::string> defective = DefectiveFiles(before, Kazaa(), run.output);
  EXPECT_EQ(defective.size(), size_t(kDefective));
  std::vector<std::string> expected;
  if (delete_mode) {
    // The folder's own time changes with its entries.
    expected.push_back("changed " + Kazaa());
    for (const std::string& path : defective) expected.push_back("removed " + path);
  }
  std::vector<std::string> changes =
      SnapshotChanges(before, SnapshotTree(world_.DriveE(), {}, true));
  std::sort(changes.begin(), changes.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(changes, expected);
}

INSTANTIATE_TEST_SUITE_P(Modes, NothingLostTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "DeleteMode" : "NoKill";
                         });

}  // namespace
