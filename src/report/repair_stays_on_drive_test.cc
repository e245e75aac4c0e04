// The path repair makes folders only below the root of the scan folder's
// drive, in a world laid out as Wine lays one out: besides c: and e:, a z:
// that stands for the host's root, here the folder that holds the world.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/shell/command_shell.h"
#include "platform/world/dos_world.h"
#include "report/path_repair.h"
#include "support/guarded_world.h"
#include "support/host_snapshot.h"
#include "support/temp_dos_world.h"

namespace report {

namespace {

namespace fs = std::filesystem;

struct ChainCase {
  std::string name;
  std::string entry;  // a path list entry beside the scan folder E:\KAZAA\ .
  std::vector<std::string> commands;
  std::vector<std::string> made;  // folders on E:, below its root
};

void PrintTo(const ChainCase& c, std::ostream* os) {
  *os << c.name;
}

const std::vector<std::string> kSubstD = {"net use D: /DELETE >nul", "subst D: E:\\ >nul"};
const std::vector<std::string> kToRoot = {"E:", "cd E:\\"};

std::vector<std::string> Commands(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

class RepairStaysOnDriveTest : public testing::TestWithParam<ChainCase> {
 protected:
  void SetUp() override {
    // What the host's home would hold, for a path that names it.
    TempWorld::MakeFolder(guard_.parent() + "/HOME/USER/.CONFIG");
    fs::create_directory_symlink(guard_.parent(), guard_.world().Prefix() + "/dosdevices/z:");
    // Links on the drive to folders off every drive.
    fs::create_directory_symlink(guard_.parent() + "/TMP", guard_.world().DriveE() + "/LINK");
    TempWorld::MakeFolder(guard_.world().DriveE() + "/KAZAA");
    TempWorld::WriteFile(guard_.world().DriveE() + "/AFILE", "");
    fs::create_directory_symlink(guard_.parent() + "/ETC",
                                 guard_.world().DriveE() + "/KAZAA/Sub Link");
    world::StartDosWorld();
    guard_.Settle();
  }
  GuardedWorld guard_;
};

TEST_P(RepairStaysOnDriveTest, NoFolderOffTheRepairDrive) {
  const ChainCase& c = GetParam();
  TempWorld& world = guard_.world();
  const HostSnapshot drive_c = SnapshotTree(world.DriveC());
  const HostSnapshot drive_e = SnapshotTree(world.DriveE());
  const common::PathList paths({"E:\\KAZAA\\", c.entry});

  std::vector<common::Text> commands;
  shell::RecordCommands(&commands);
  RepairPaths(paths);
  shell::RecordCommands(nullptr);

  EXPECT_EQ(commands, c.commands);
  EXPECT_EQ(guard_.ChangesOutsideDrives(), std::vector<std::string>{});
  EXPECT_EQ(SnapshotChanges(drive_c, SnapshotTree(world.DriveC())), std::vector<std::string>{});
  std::vector<std::string> made;
  for (const std::string& folder : c.made) made.push_back("created " + world.DriveE() + folder);
  EXPECT_EQ(SnapshotChanges(drive_e, SnapshotTree(world.DriveE())), made);
}

INSTANTIATE_TEST_SUITE_P(
    Segments, RepairStaysOnDriveTest,
    testing::Values(
        // "mkdir Z:AB" would make AB in the host's root.
        ChainCase{"DriveInASegment", "D:\\Z:AB\\Q", Commands({kSubstD, kToRoot}), {}},
        // A host path, with slashes, into the host's home.
        ChainCase{"HostPathInASegment",
                  "D:\\Z:/HOME/USER/.CONFIG/AUTOSTART\\x",
                  Commands({kSubstD, kToRoot}),
                  {}},
        // "cd C:.." climbs from the start directory on C:.
        ChainCase{"ClimbOnTheStartDrive", "D:\\C:..\\C:ROOTX\\x", Commands({kSubstD, kToRoot}), {}},
        // The folders before such a segment are made; none after it.
        ChainCase{"AfterAFolder",
                  "E:\\KEEP\\C:X\\Y\\",
                  Commands({kToRoot, {"mkdir KEEP >nul", "cd KEEP >nul"}}),
                  {"/KEEP"}},
        ChainCase{"Slash", "E:\\A/B\\C\\", kToRoot, {}},
        ChainCase{"LeadingSlash", "E:\\/ETC\\C\\", kToRoot, {}},
        ChainCase{"Quote", "E:\\\"A\\", kToRoot, {}}, ChainCase{"Star", "E:\\A*\\", kToRoot, {}},
        ChainCase{"QuestionMark", "E:\\?\\", kToRoot, {}},
        // A link ends the chain, by any name that finds it.
        ChainCase{"Link", "D:\\LINK\\X\\", Commands({kSubstD, kToRoot}), {}},
        ChainCase{"LinkWithATrailingDot", "D:\\link.\\X\\", Commands({kSubstD, kToRoot}), {}},
        // A file where a folder would be made cannot be entered: the chain
        // ends there, and nothing is made beside it.
        ChainCase{"FileInTheWay",
                  "E:\\AFILE\\SUB\\X\\",
                  Commands({kToRoot, {"mkdir AFILE >nul", "cd AFILE >nul"}}),
                  {}},
        ChainCase{"LinkByItsAlias",
                  "E:\\KAZAA\\SUBLIN~1\\X\\",
                  Commands({kToRoot, {"mkdir KAZAA >nul", "cd KAZAA >nul"}}),
                  {}}),
    [](const testing::TestParamInfo<ChainCase>& info) { return info.param.name; });

// Every entry is repaired, in order, however many there are.
TEST(RepairManyPathsTest, WorksThroughEveryEntry) {
  TempDosWorld world;
  std::vector<common::Text> entries = {"E:\\KAZAA\\"};
  std::vector<common::Text> expected;
  for (int i = 0; i < 25; ++i) {
    // Appended, not "F" + a temporary string: that draws a false -Wrestrict
    // from GCC 12 at -O2.
    common::Text folder = "F";
    folder += std::to_string(i + 10);
    entries.push_back("D:\\" + folder + "\\X.");
    expected.insert(expected.end(), kSubstD.begin(), kSubstD.end());
    expected.insert(expected.end(), kToRoot.begin(), kToRoot.end());
    expected.push_back("mkdir " + folder + " >nul");
    expected.push_back("cd " + folder + " >nul");
  }
  const common::PathList paths(entries);

  std::vector<common::Text> commands;
  shell::RecordCommands(&commands);
  RepairPaths(paths);
  shell::RecordCommands(nullptr);

  EXPECT_EQ(commands, expected);
  for (int i = 0; i < 25; ++i)
    EXPECT_TRUE(TempWorld::Exists(world.DriveE() + "/F" + std::to_string(i + 10))) << i;
}

}  // namespace

}  // namespace report
