// The guard tells every change outside the drive folders, whether its
// watch saw nothing and the check needs no walk, or the check walks the
// folders again; the drive folders' own times and modes are no change. The
// check that takes the drive links as they were tells the same of the rest.
#include "support/guarded_world.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/temp_world.h"

namespace {

namespace fs = std::filesystem;

// A folder's times set a day back, as a program may set them.
void Backdate(const std::string& path) {
  struct timespec times[2] = {{time(nullptr) - 86400, 0}, {time(nullptr) - 86400, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

struct GuardCase {
  std::string name;
  // What is done to the world; the guard's parent folder and the world.
  std::function<void(const std::string&, TempWorld&)> change;
  // The changes the guard tells; {parent} stands for the guard's folder,
  // {world} for the world's.
  std::vector<std::string> told;
  // Whether a drive link changes, which the caller of the check that takes
  // the links as they were must see itself.
  bool links = false;
};

void PrintTo(const GuardCase& c, std::ostream* os) {
  *os << c.name;
}

class GuardedWorldTest : public testing::TestWithParam<GuardCase> {};

TEST_P(GuardedWorldTest, TellsWhatChangedOutsideTheDrives) {
  const GuardCase& c = GetParam();
  GuardedWorld guard;
  const std::string& parent = guard.parent();
  TempWorld::WriteFile(guard.world().DriveE() + "/KAZAA/LIED.DAT", "KAZA");
  guard.Settle();
  const HostSnapshot state = guard.State();
  c.change(parent, guard.world());
  std::vector<std::string> told;
  for (std::string line : c.told) {
    for (size_t at; (at = line.find('{')) != std::string::npos;)
      line.replace(at, line.find('}', at) + 1 - at,
                   line.compare(at, 7, "{world}") == 0 ? guard.world().root() : parent);
    told.push_back(line);
  }
  if (!c.links) {
    EXPECT_EQ(guard.ChangesOutsideDrivesButLinks(state), told);
  }
  EXPECT_EQ(guard.ChangesOutsideDrives(), told);
  // A second look, with nothing new seen, tells the same.
  EXPECT_EQ(guard.ChangesOutsideDrives(), told);
}

const auto kNothing = [](const std::string&, TempWorld&) {};

INSTANTIATE_TEST_SUITE_P(
    Changes, GuardedWorldTest,
    testing::Values(GuardCase{"Nothing", kNothing, {}},
                    GuardCase{"InsideTheDrives",
                              [](const std::string&, TempWorld& world) {
                                TempWorld::WriteFile(world.DriveE() + "/KAZAA/LIED.DAT", "other");
                                TempWorld::MakeFolder(world.DriveC() + "/START/NEW");
                              },
                              {}},
                    GuardCase{"TheDriveFoldersOwnTimesAndModes",
                              [](const std::string&, TempWorld& world) {
                                Backdate(world.DriveC());
                                Backdate(world.DriveE());
                                chmod(world.DriveE().c_str(), 0700);
                              },
                              {}},
                    GuardCase{"ASentinelWritten",
                              [](const std::string& parent, TempWorld&) {
                                TempWorld::WriteFile(parent + "/sentinel/keep.txt", "gone");
                              },
                              {"changed {parent}/sentinel/keep.txt"}},
                    // Seen after a drive folder's own change, which alone is none.
                    GuardCase{"AFolderMadeAfterADriveFoldersTime",
                              [](const std::string& parent, TempWorld& world) {
                                Backdate(world.DriveE());
                                TempWorld::MakeFolder(parent + "/TMP/x");
                              },
                              {"changed {parent}/TMP", "created {parent}/TMP/x"}},
                    GuardCase{
                        "TheTimesOfAFolderBesideTheDrives",
                        [](const std::string&, TempWorld& world) { Backdate(world.Prefix()); },
                        {"changed {world}/prefix"}},
                    GuardCase{"ADriveLinkOffTheDrives",
                              [](const std::string& parent, TempWorld& world) {
                                fs::create_directory_symlink(parent + "/ETC",
                                                             world.Prefix() + "/dosdevices/d:");
                              },
                              {"created {world}/prefix/dosdevices/d: -> {parent}/ETC"},
                              true},
                    GuardCase{"ADriveLinkIntoADrive",
                              [](const std::string&, TempWorld& world) {
                                fs::create_directory_symlink(world.DriveE() + "/KAZAA",
                                                             world.Prefix() + "/dosdevices/d:");
                              },
                              {},
                              true}),
    [](const testing::TestParamInfo<GuardCase>& info) { return info.param.name; });

}  // namespace
