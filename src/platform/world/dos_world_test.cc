/*
 * Checks how DOS names become host paths, and how host folders become drive letters, on real
 * files, folders and links. The tests of names start from a TempDosWorld with drives C: and E: and
 * with C:\START current; they add files, move the current drive or folder, and compare the path,
 * state or error number that comes back. The drive map tests call ReadDosDevices, ReadDriveMap,
 * FindHoldingDrive and AddDrive directly. The world, the process's working directory and its
 * environment are shared by the whole process, so whatever a test changes there must be in place
 * before the call that reads it.
 */
#include "platform/world/dos_world.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "platform/run_end/run_time_error.h"
#include "platform/world/console.h"
#include "platform/world/drive_map.h"
#include "platform/world/world_refusal.h"
#include "support/posix_process.h"
#include "support/temp_dos_world.h"
#include "support/test_helpers.h"

namespace world {

namespace fs = std::filesystem;

namespace {

// `error` is the run-time error number expected, and 0 means that the name must resolve. With an
// error, `host` and `exists` are not looked at.
struct ResolveCase {
  common::Text dos_name;
  std::string host;  // below the world's folder; "" for an error
  bool exists;
  int error = 0;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ResolveCase. A failing case is then reported by its DOS name.
void PrintTo(const ResolveCase& c, std::ostream* os) {
  *os << testing::PrintToString(c.dos_name);
}

class ResolveFileNameTest : public testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveFileNameTest, FindsTheHostPath) {
  const ResolveCase& c = GetParam();
  TempDosWorld world;
  TempWorld::WriteFile(world.DriveC() + "/START/Song.data", "");
  TempWorld::WriteFile(world.DriveC() + "/START/sub/inner.txt", "");
  TempWorld::WriteFile(world.DriveC() + "/Long Folder Name/x.dat", "");
  // The bytes C3 A4 are the UTF-8 form of the letter that CP850 writes as 84, so the case
  // "\x84RGER.TXT" finds this file only if both the encoding and the letter case are bridged.
  TempWorld::WriteFile(world.DriveC() + "/START/\xC3\xA4rger.txt", "");
  TempWorld::WriteFile(world.DriveE() + "/KAZAA/a.dat", "");
  HostName host;
  EXPECT_EQ(ErrorOf([&] { host = ResolveFileName(c.dos_name); }), c.error);
  if (c.error) return;
  EXPECT_EQ(host.path, world.root() + c.host);
  EXPECT_EQ(host.exists, c.exists);
}

// "C:\START\" takes 9 of the 259 characters a path may have, so a name of 250 fits and one of 251
// raises 64. "C:\" with 256 letters is exactly 259 long and fails by the other limit, 255 for a
// single name. An entry that is found gives the host's spelling, a missing one the typed spelling
// turned into UTF-8. The literals with \xE1 and \x9F are split because a hex escape would take the
// following "e" as one more digit.
INSTANTIATE_TEST_SUITE_P(
    Names, ResolveFileNameTest,
    testing::Values(
        ResolveCase{"song.data", "/drive_c/START/Song.data", true},
        ResolveCase{"SONG~1.DAT", "/drive_c/START/Song.data", true},
        ResolveCase{"SUB\\INNER.TXT", "/drive_c/START/sub/inner.txt", true},
        // "/" separates nothing, and no name holds it.
        ResolveCase{"sub/inner.txt", "", false, 76}, ResolveCase{"/\\song.data", "", false, 76},
        ResolveCase{"/H", "", false, 76},
        ResolveCase{"\\START\\SUB\\\\INNER.TXT", "/drive_c/START/sub/inner.txt", true},
        ResolveCase{"C:\\LONGFO~1\\X.DAT", "/drive_c/Long Folder Name/x.dat", true},
        ResolveCase{"C:\\long folder name\\x.dat", "/drive_c/Long Folder Name/x.dat", true},
        ResolveCase{"\x84RGER.TXT", "/drive_c/START/\xC3\xA4rger.txt", true},
        ResolveCase{".", "/drive_c/START", true}, ResolveCase{"..", "/drive_c", true},
        ResolveCase{".\\sub\\..\\song.data", "/drive_c/START/Song.data", true},
        ResolveCase{"SUB.", "/drive_c/START/sub", true},
        // ".." stops at the drive's root.
        ResolveCase{"..\\..\\..\\START", "/drive_c/START", true},
        ResolveCase{"\\..\\..\\etc\\passwd", "", false, 76},
        ResolveCase{"C:\\..\\..\\drive_e", "/drive_c/drive_e", false},
        ResolveCase{"E:KAZAA\\A.DAT", "/drive_e/KAZAA/a.dat", true},
        ResolveCase{"e:\\kazaa\\", "/drive_e/KAZAA", true}, ResolveCase{"E:", "/drive_e", true},
        ResolveCase{"new file.txt", "/drive_c/START/new file.txt", false},
        ResolveCase{"Gr\x94\xE1"
                    "e.txt",
                    "/drive_c/START/Gr\xC3\xB6\xC3\x9F"
                    "e.txt",
                    false},
        ResolveCase{"NIX\\A.TXT", "", false, 76}, ResolveCase{"SONG.DATA\\A", "", false, 76},
        ResolveCase{"Q:\\A.TXT", "", false, 76},
        ResolveCase{"C:\\" + std::string(256, 'A'), "", false, 64},
        ResolveCase{std::string(251, 'A'), "", false, 64},
        ResolveCase{std::string(252, 'A'), "", false, 64},
        ResolveCase{std::string(250, 'A'), "/drive_c/START/" + std::string(250, 'A'), false}));

TEST(DosWorldTest, DriveRelativeNamesUseThatDrivesCurrentDirectory) {
  TempDosWorld world;
  TempWorld::WriteFile(world.DriveE() + "/KAZAA/a.dat", "");
  DosName kazaa = LocateDosName("E:\\KAZAA");
  ASSERT_EQ(kazaa.state, NameState::kFound);
  // This changes E:'s current folder alone. The current drive stays C: (2) until SetCurrentDrive,
  // so up to then a name without a letter still starts in C:\START.
  SetCurrentFolder(FolderOf(kazaa));
  EXPECT_EQ(CurrentDrive(), 2);
  EXPECT_EQ(TempDosWorld::HostPath("E:A.DAT"), world.DriveE() + "/KAZAA/a.dat");
  // The backslash after the colon starts from the root, where no such file exists, so the name
  // comes back as typed. The line before finds an entry and gets the host's lower case.
  EXPECT_EQ(TempDosWorld::HostPath("E:\\A.DAT"), world.DriveE() + "/A.DAT");
  EXPECT_EQ(TempDosWorld::HostPath("A.DAT"), world.DriveC() + "/START/A.DAT");
  SetCurrentDrive(4);
  EXPECT_EQ(TempDosWorld::HostPath("A.DAT"), world.DriveE() + "/KAZAA/a.dat");
  EXPECT_EQ(DosPathOf(CurrentFolder(4)), "E:\\KAZAA");
  EXPECT_EQ(DosPathOf(CurrentFolder(2)), "C:\\START");
}

// The check of each file goes into a folder and back; each step must leave
// plain names resolved in the folder it left current, however often the
// same folders come round.
TEST(DosWorldTest, FoldersPutBackAndEnteredAgainResolveWhereTheyAre) {
  TempDosWorld world;
  TempWorld::WriteFile(world.DriveE() + "/KAZAA/a.dat", "");
  TempWorld::WriteFile(world.DriveE() + "/OTHER/a.dat", "");
  TempWorld::WriteFile(world.DriveE() + "/a.dat", "");
  SetCurrentDrive(4);
  // The copy carries the stamps too. PutBackCurrentFolders compares them drive by drive and leaves
  // a drive alone when its stamp has not changed.
  const CurrentFolders taken = TakeCurrentFolders();
  const DosFolder kazaa{4, {"KAZAA"}}, other{4, {"OTHER"}};
  struct Step {
    const DosFolder* enter;  // none: the folders taken are put back
    std::string expected;
  };
  // The order takes both ways through PutCurrentFolder. KAZAA, back, KAZAA only swaps the current
  // folder with the one before it, and each keeps its stamp. Going from KAZAA to OTHER and KAZAA
  // again pushes the root out of that one remembered place, so the next put back has to copy the
  // folder from `taken` under its old stamp. Putting back twice, or entering KAZAA twice, must
  // change nothing.
  const Step steps[] = {
      {&kazaa, "/KAZAA/a.dat"}, {nullptr, "/a.dat"},      {&kazaa, "/KAZAA/a.dat"},
      {&other, "/OTHER/a.dat"}, {&kazaa, "/KAZAA/a.dat"}, {nullptr, "/a.dat"},
      {&other, "/OTHER/a.dat"}, {nullptr, "/a.dat"},      {nullptr, "/a.dat"},
      {&kazaa, "/KAZAA/a.dat"}, {&kazaa, "/KAZAA/a.dat"}, {nullptr, "/a.dat"},
  };
  int number = 0;
  for (const Step& step : steps) {
    if (step.enter)
      SetCurrentFolder(*step.enter);
    else
      PutBackCurrentFolders(taken);
    EXPECT_EQ(TempDosWorld::HostPath("A.DAT"), world.DriveE() + step.expected) << "step " << number;
    // All three folders hold an a.dat, so the file exists at every step, and a stale folder shows
    // only in the path compared above.
    EXPECT_EQ(ResolveFileName("A.DAT").exists, true) << "step " << number;
    ++number;
  }
}

// For kNoFolder `host` is not compared. For kTooLong it is, since LocateDosName still fills in the
// folder and the name.
struct RelativeCase {
  common::Text dos_name;
  NameState state;
  std::string host;  // the folder and the name, below drive E's root
};

// A current folder entered by an alias and a name that is longer on the host
// than in CP850, where the path's length counts its long names: names that
// start from it, go above it and down again, or run to the longest path.
TEST(DosWorldTest, RelativeNamesStartFromADeepCurrentFolder) {
  TempDosWorld world;
  const std::string here = world.DriveE() + "/\xC3\x84rger/Long Folder Name/inner";
  TempWorld::WriteFile(here + "/x.dat", "");
  TempWorld::WriteFile(world.DriveC() + "/START/c.dat", "");
  DosName entered = LocateDosName("E:\\\x8Erger\\LONGFO~1\\INNER");
  ASSERT_EQ(entered.state, NameState::kFound);
  // FolderOf gives the host's long names, not the typed alias. From here on the current folder
  // counts "Long Folder Name" as 16 characters, although LONGFO~1 was typed.
  SetCurrentFolder(FolderOf(entered));
  SetCurrentDrive(4);
  // "E:\\\x8Erger\\Long Folder Name\\inner" is 31 long, a path at most 259.
  const std::string in = "/\xC3\x84rger/Long Folder Name/inner/";
  // With the folder's 31 characters and one backslash, 227 more make 259, and 228 are too many.
  // Going up two folders and down by LONGFO~1 counts 8 characters instead of 16, so the folder
  // takes 23: 228 then fit, and 236 make 260. The accented letter counts once, as in CP850, not as
  // its two UTF-8 bytes.
  const RelativeCase cases[] = {
      {"X.DAT", NameState::kFound, in + "x.dat"},
      {"..\\INNER\\x.dat", NameState::kFound, in + "x.dat"},
      {"..\\..\\..\\..\\..", NameState::kFound, ""},
      {"..\\..\\..\\\x8Erger\\LONG FOLDER NAME\\inner\\X.DAT", NameState::kFound, in + "x.dat"},
      {"new", NameState::kMissing, in + "new"},
      {"none\\new", NameState::kNoFolder, ""},
      {common::Text(227, 'N'), NameState::kMissing, in + std::string(227, 'N')},
      {common::Text(228, 'N'), NameState::kTooLong, in + std::string(228, 'N')},
      {"..\\INNER\\" + common::Text(227, 'N'), NameState::kMissing, in + std::string(227, 'N')},
      {"..\\INNER\\" + common::Text(228, 'N'), NameState::kTooLong, in + std::string(228, 'N')},
      // Typed by the alias, the way down is shorter.
      {"..\\..\\LONGFO~1\\INNER\\" + common::Text(228, 'N'), NameState::kMissing,
       in + std::string(228, 'N')},
      {"..\\..\\LONGFO~1\\INNER\\" + common::Text(236, 'N'), NameState::kTooLong,
       in + std::string(236, 'N')},
      // Back up over a part typed by its alias takes back what it added.
      {"..\\..\\LONGFO~1\\..\\LONGFO~1\\INNER\\" + common::Text(236, 'N'), NameState::kTooLong,
       in + std::string(236, 'N')},
      // Each drive keeps its own current folder.
      {"C:c.dat", NameState::kFound, "/../drive_c/START/c.dat"},
      {"E:x.dat", NameState::kFound, in + "x.dat"},
  };
  // The second round asks with the host paths of both current folders already kept under unchanged
  // stamps, and must get the same answers.
  for (int round = 0; round < 2; ++round) {
    for (const RelativeCase& c : cases) {
      const DosName located = LocateDosName(c.dos_name);
      const std::string name = testing::PrintToString(c.dos_name);
      EXPECT_EQ(located.state, c.state) << name;
      if (c.state == NameState::kNoFolder) continue;
      std::string host = located.host_folder;
      if (!located.host_name.empty()) host += "/" + located.host_name;
      // Both sides are normalized because the case on C: is written as a way out of drive E's
      // folder and back down.
      EXPECT_EQ(fs::path(host).lexically_normal(),
                fs::path(world.DriveE() + c.host).lexically_normal())
          << name;
    }
  }
  // A folder on the way renamed since and made anew: the current folder is
  // the one its path names now.
  fs::rename(world.DriveE() + "/\xC3\x84rger", world.DriveE() + "/other");
  // The old path now exists again as new folders, with y.dat only in them. No stamp has changed,
  // so the kept path is used as it is and must lead to the new folders; the renamed tree is seen
  // as OTHER and has no y.dat.
  TempWorld::WriteFile(here + "/y.dat", "");
  EXPECT_EQ(LocateDosName("y.dat").state, NameState::kFound);
  EXPECT_EQ(LocateDosName("..\\INNER\\y.dat").host_folder, here);
  EXPECT_EQ(LocateDosName("\\OTHER\\LONGFO~1\\INNER\\Y.DAT").state, NameState::kMissing);
}

// A chain of "cd"s one folder down, and steps beside it: each current
// folder's names resolve in it and meet the longest path where its DOS path
// says, however it was reached.
TEST(DosWorldTest, NamesResolveInEachFolderOfAChainOfSteps) {
  TempDosWorld world;
  // SetCurrentFolder does not check that a folder exists, so the folders of the steps are made
  // here, in the spelling the steps use.
  for (const char* folder : {"/A/\xC3\x84/B", "/D/E", "/B/C"})
    TempWorld::MakeFolder(world.DriveE() + folder);
  SetCurrentDrive(4);
  const CurrentFolders taken = TakeCurrentFolders();
  struct Step {
    std::vector<std::string> names;  // none: the folders taken are put back
    bool resolve;                    // else the step goes on unlooked at
  };
  // A step one folder down from a path just resolved only appends a name to the kept host path.
  // The steps marked false leave that path behind: after {"D"} it still belongs to A, so {"D",
  // "E"} must be built anew from the root, or E would be appended to A's path.
  const Step steps[] = {
      {{"A"}, true},
      {{"A", "\xC3\x84"}, true},
      {{"A", "\xC3\x84", "B"}, true},
      {{}, true},
      {{"A"}, true},
      {{"B", "C"}, true},
      {{"A"}, true},
      {{"D"}, false},
      {{"D", "E"}, true},
      {{"D"}, true},
      {{"D", "E"}, true},
      {{"A"}, false},
      {{"A", "\xC3\x84"}, true},
  };
  int number = 0;
  for (const Step& step : steps) {
    if (step.names.empty())
      PutBackCurrentFolders(taken);
    else
      SetCurrentFolder(DosFolder{4, step.names});
    ++number;
    if (!step.resolve) continue;
    const DosFolder& here = CurrentFolder(4);
    // HostPathOf joins the expected path from the root name by name, without the kept path, so a
    // wrong shortcut shows up here.
    EXPECT_EQ(TempDosWorld::HostPath("N.DAT"), HostPathOf(here, "N.DAT")) << "step " << number;
    // The host takes no longer name than 255 either.
    const size_t room =
        std::min<size_t>(259 - DosPathOf(here).size() - (here.names.empty() ? 0 : 1), 255);
    // At the root 259 - 3 leaves 256, which the name limit cuts to 255. In E:\A it is 259 - 4 - 1
    // = 254. One letter more must fail in either case, by the name's limit at the root and by the
    // path's below it.
    EXPECT_EQ(LocateDosName(common::Text(room, 'N')).state, NameState::kMissing)
        << "step " << number;
    EXPECT_EQ(LocateDosName(common::Text(room + 1, 'N')).state, NameState::kTooLong)
        << "step " << number;
  }
}

TEST(DosWorldTest, StartsOnTheDriveWithTheLongestRootHoldingTheCurrentDirectory) {
  TempDosWorld world;
  TempWorld::MakeFolder(world.DriveC() + "/inner/Deep Folder");
  fs::create_directory_symlink(world.DriveC() + "/inner", world.Prefix() + "/dosdevices/d:");
  fs::current_path(world.DriveC() + "/inner/Deep Folder");
  // The world reads the drive links and the working directory when it starts, so both are set up
  // before this call. C: and D: both hold the directory; D: wins by its longer root, and C: starts
  // at its own root.
  StartDosWorld();
  EXPECT_EQ(CurrentDrive(), 3);
  EXPECT_EQ(DosPathOf(CurrentFolder(3)), "D:\\Deep Folder");
  EXPECT_EQ(DosPathOf(CurrentFolder(2)), "C:\\");
}

// What `step` raised, and what it wrote to the screen meanwhile.
template <typename Step>
WorldRefusal RefusalOf(Step step, std::string* screen) {
  // The screen is captured around the step so that callers can check that a refusal writes nothing
  // itself.
  CaptureScreen(screen);
  WorldRefusal refusal{};
  try {
    step();
  } catch (const WorldRefusal& raised) {
    refusal = raised;
  }
  CaptureScreen(nullptr);
  return refusal;
}

// The world names no failure itself: it raises the facts, which the
// application words.
TEST(DosWorldTest, AStartDirectoryOnNoDriveIsRefusedWith76AndItsFacts) {
  TempDosWorld world;
  // The world's root is the folder above drive_c and drive_e, so it lies on neither drive.
  fs::current_path(world.root());
  std::string screen;
  const WorldRefusal refusal = RefusalOf(StartDosWorld, &screen);
  EXPECT_EQ(refusal.number, 76);
  EXPECT_EQ(refusal.reason, WorldRefusal::Reason::kStartOffDrives);
  EXPECT_EQ(refusal.host_path, fs::current_path().string());
  EXPECT_EQ(refusal.drive_letters, "CE");
  EXPECT_EQ(screen, "");
}

TEST(DriveMapTest, APrefixWithoutDrivesIsRefusedWith68AndItsFacts) {
  TempDosWorld world;
  SavedVariable prefix("WINEPREFIX");
  struct Case {
    std::string prefix;
    WorldRefusal::Reason reason;
  };
  TempWorld::MakeFolder(world.root() + "/empty/dosdevices");
  // The first prefix does not exist at all; the second has a dosdevices folder without a link in
  // it. Each has a reason of its own under the same number.
  const Case cases[] = {{world.root() + "/missing", WorldRefusal::Reason::kPrefixNoFolder},
                        {world.root() + "/empty", WorldRefusal::Reason::kPrefixNoDrives}};
  for (const Case& c : cases) {
    setenv("WINEPREFIX", c.prefix.c_str(), 1);
    std::string screen;
    const WorldRefusal refusal = RefusalOf(ReadDriveMap, &screen);
    EXPECT_EQ(refusal.number, 68) << c.prefix;
    EXPECT_EQ(refusal.reason, c.reason) << c.prefix;
    EXPECT_EQ(refusal.host_path, c.prefix);
    EXPECT_EQ(screen, "");
  }
}

TEST(DriveMapTest, TakesTheLinksNamedLikeDrivesFromDosdevices) {
  TempDosWorld world;
  std::string devices = world.Prefix() + "/dosdevices";
  TempWorld::MakeFolder(world.root() + "/other");
  fs::create_directory_symlink("/", devices + "/z:");
  fs::create_directory_symlink(world.root() + "/other", devices + "/F:");
  fs::create_symlink("/dev/null", devices + "/c::");
  fs::create_symlink("/dev/null", devices + "/com1");
  fs::create_symlink("/dev/null", devices + "/g:");
  // The target does not exist, yet the letter still becomes a drive with that path. The link g:
  // leads to something that is no folder and gives none.
  fs::create_symlink(world.root() + "/missing", devices + "/m:");
  TempWorld::MakeFolder(devices + "/h:");  // a folder, not a link
  DriveMap map = ReadDosDevices(devices);
  EXPECT_EQ(map.dosdevices, devices);
  std::vector<std::string> expected(26);
  expected['C' - 'A'] = world.DriveC();
  expected['E' - 'A'] = world.DriveE();
  expected['F' - 'A'] = world.root() + "/other";
  expected['M' - 'A'] = world.root() + "/missing";
  expected['Z' - 'A'] = "/";
  EXPECT_EQ(std::vector<std::string>(map.roots.begin(), map.roots.end()), expected);

  std::vector<std::string> below;
  EXPECT_EQ(FindHoldingDrive(map, world.DriveE() + "/A/B", below), 4);
  EXPECT_EQ(below, (std::vector<std::string>{"A", "B"}));
  // `below` still holds A and B from the call before, so this also checks that the search empties
  // it.
  EXPECT_EQ(FindHoldingDrive(map, world.DriveE(), below), 4);
  EXPECT_TRUE(below.empty());
  // Roots match by whole folder names: "drive_ex" is not below "drive_e", which leaves only Z:,
  // whose root is "/".
  EXPECT_EQ(FindHoldingDrive(map, world.DriveE() + "x", below), 25);
  map.roots[25].clear();
  EXPECT_EQ(FindHoldingDrive(map, "/usr", below), -1);
}

TEST(DriveMapTest, WithoutAPrefixTheHomeWineThenTheHostRoot) {
  TempDosWorld world;
  SavedVariable home("HOME");
  unsetenv("WINEPREFIX");
  setenv("HOME", world.root().c_str(), 1);
  DriveMap map = ReadDriveMap();
  EXPECT_TRUE(map.dosdevices.empty());
  EXPECT_EQ(map.roots[2], "/");
  std::vector<std::string> only_c(26);
  only_c[2] = "/";
  EXPECT_EQ(std::vector<std::string>(map.roots.begin(), map.roots.end()), only_c);

  TempWorld::MakeFolder(world.root() + "/.wine/dosdevices");
  // The target is relative to the folder of the link: up from dosdevices and .wine, then into
  // drive_e.
  fs::create_directory_symlink("../../drive_e", world.root() + "/.wine/dosdevices/e:");
  map = ReadDriveMap();
  EXPECT_EQ(map.dosdevices, world.root() + "/.wine/dosdevices");
  EXPECT_EQ(map.roots[4], world.DriveE());
  // Once the home folder has its own drive links, the fallback that makes C: the host's root no
  // longer applies.
  EXPECT_TRUE(map.roots[2].empty());
}

TEST(DriveMapTest, AddingADriveMakesItsLink) {
  TempDosWorld world;
  DriveMap map = ReadDriveMap();
  EXPECT_FALSE(AddDrive(map, 2, world.DriveE()));
  // Letter 23 is X:. Reading the map again below shows that the drive lasts through its link and
  // not only in `map`.
  ASSERT_TRUE(AddDrive(map, 23, world.DriveE()));
  EXPECT_EQ(fs::read_symlink(world.Prefix() + "/dosdevices/x:"), world.DriveE());
  EXPECT_EQ(ReadDriveMap().roots[23], world.DriveE());
  // This map has no dosdevices folder to put a link in, so the new drive exists in the map alone.
  DriveMap built_in;
  built_in.roots[2] = "/";
  ASSERT_TRUE(AddDrive(built_in, 4, world.DriveE()));
  EXPECT_EQ(built_in.roots[4], world.DriveE());
}

}  // namespace

}  // namespace world
