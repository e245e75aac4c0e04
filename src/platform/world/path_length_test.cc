// The longest DOS path counts the name as it is used: a file or folder
// reached by its 8.3 alias is as long as the alias, whatever its long name.
#include <gtest/gtest.h>

#include "platform/world/dos_world.h"
#include "support/temp_dos_world.h"
#include "support/test_helpers.h"

namespace world {

namespace {

// A folder of 200 characters holding a file of 100, and beside the scan
// folder's files one of 255 characters: their aliases are short.
const std::string kLongFolder = std::string(200, 'F');
const std::string kLongFile = std::string(96, 'X') + ".dat";
const std::string kLongestFile = std::string(251, 'L') + ".dat";

struct LengthCase {
  common::Text dos_name;
  std::string host;  // below the world's folder; "" for error 64
};

void PrintTo(const LengthCase& c, std::ostream* os) {
  *os << testing::PrintToString(c.dos_name.substr(0, 40)) << " (" << c.dos_name.size() << ")";
}

class PathLengthTest : public testing::TestWithParam<LengthCase> {};

TEST_P(PathLengthTest, CountsTheNameAsTyped) {
  const LengthCase& c = GetParam();
  TempDosWorld world;
  TempWorld::WriteFile(world.DriveE() + "/" + kLongFolder + "/" + kLongFile, "");
  TempWorld::WriteFile(world.DriveE() + "/KAZAA/" + kLongestFile, "");
  // Names without a drive start from E:\KAZAA, as the check's names do.
  DosName kazaa = LocateDosName("E:\\KAZAA");
  ASSERT_EQ(kazaa.state, NameState::kFound);
  SetCurrentFolder(FolderOf(kazaa));
  SetCurrentDrive(4);

  HostName host;
  int error = ErrorOf([&] { host = ResolveFileName(c.dos_name); });
  if (c.host.empty()) {
    EXPECT_EQ(error, 64);
    return;
  }
  ASSERT_EQ(error, 0);
  EXPECT_EQ(host.path, world.root() + c.host);
  EXPECT_TRUE(host.exists);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PathLengthTest,
    testing::Values(
        // The file of 255 characters by its alias, from its folder and whole.
        LengthCase{"LLLLLL~1.DAT", "/drive_e/KAZAA/" + kLongestFile},
        LengthCase{"E:\\KAZAA\\LLLLLL~1.DAT", "/drive_e/KAZAA/" + kLongestFile},
        LengthCase{"E:\\KAZAA\\..\\KAZAA\\LLLLLL~1.DAT", "/drive_e/KAZAA/" + kLongestFile},
        // By its long name it is too long: E:\KAZAA\ and 255.
        LengthCase{kLongestFile, ""}, LengthCase{"E:\\KAZAA\\" + kLongestFile, ""},
        // A long folder by its alias counts as the alias.
        LengthCase{"E:\\FFFFFF~1\\" + kLongFile, "/drive_e/" + kLongFolder + "/" + kLongFile},
        LengthCase{"E:\\FFFFFF~1\\XXXXXX~1.DAT", "/drive_e/" + kLongFolder + "/" + kLongFile},
        LengthCase{"E:\\" + kLongFolder + "\\XXXXXX~1.DAT",
                   "/drive_e/" + kLongFolder + "/" + kLongFile},
        LengthCase{"E:\\" + kLongFolder + "\\" + kLongFile, ""},
        // A folder left by ".." no longer counts.
        LengthCase{"E:\\" + kLongFolder + "\\..\\KAZAA\\LLLLLL~1.DAT",
                   "/drive_e/KAZAA/" + kLongestFile},
        // Blanks and dots at a part's end are dropped before it counts.
        LengthCase{"E:\\FFFFFF~1.  \\XXXXXX~1.DAT", "/drive_e/" + kLongFolder + "/" + kLongFile}));

TEST(PathLengthTest, ANameTooLongAsTypedStays64) {
  TempDosWorld world;
  // C:\START\ and 250 is 259, the longest; one more is too long, found or not.
  EXPECT_EQ(ErrorOf([] { ResolveFileName(std::string(250, 'A')); }), 0);
  EXPECT_EQ(ErrorOf([] { ResolveFileName(std::string(251, 'A')); }), 64);
  EXPECT_EQ(ErrorOf([] { ResolveFileName("C:\\" + std::string(257, 'A')); }), 64);
  TempWorld::WriteFile(world.DriveC() + "/START/" + std::string(251, 'B'), "");
  EXPECT_EQ(ErrorOf([] { ResolveFileName(std::string(251, 'b')); }), 64);
  EXPECT_EQ(ErrorOf([] { ResolveFileName("BBBBBB~1"); }), 0);
  EXPECT_EQ(LocateDosName(std::string(251, 'B')).state, NameState::kTooLong);
}

}  // namespace

}  // namespace world
