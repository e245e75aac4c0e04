// A folder given as a shell's user names it, by its host path: on a drive it
// is checked as its DOS folder would be, typed; on no drive the run ends
// before any command, with the drives there are and the link that would
// give it a letter.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "common/cp850.h"
#include "support/host_snapshot.h"
#include "support/run_program.h"
#include "support/run_texts.h"
#include "support/state_files.h"
#include "support/temp_world.h"
#include "support/wine_mode.h"

using common::operator""_cp850;

namespace {

namespace fs = std::filesystem;

const std::string kBanner =
    Lines({"DATWACHT - Checkt den Ordner von Kazaa auf defekte Dateien.", BannerLine2()});
const std::string kKeeps =
    Lines({std::string("ACHTUNG: Defekte Dateien werden NICHT gelöscht!"_cp850)});
const std::string kDeletes =
    Lines({std::string("ACHTUNG: Defekte Dateien werden unwiderbringlich gelöscht!"_cp850)});

std::string Canonical(const std::string& path) {
  return fs::canonical(path).string();
}

// Every file below `top` with its bytes, by path.
std::map<std::string, std::string> FilesBelow(const std::string& top) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(top))
    if (entry.is_regular_file()) files[entry.path()] = TempWorld::ReadFile(entry.path());
  return files;
}

class HostFolderTest : public testing::Test {
 protected:
  HostFolderTest() { LayOut(); }
  // A folder of every verdict but NoFile, and one whose name holds a blank.
  void LayOut() {
    MakeStateFile(world_.DriveE() + "/Old/Kazaa/LIED.DAT", "E:\\OLD\\KAZAA\\LIED.MP3");
    MakeStateFile(world_.DriveE() + "/Old/Kazaa/KAPUTT.DAT", "\\\\NAS\\musik\\x.avi");
    MakeStateFile(world_.DriveE() + "/Old/Kazaa/ALT.DAT", "D:\\KAZAA\\ALT.MP3");
    MakeStateFile(world_.DriveE() + "/My Kazaa/LIED.DAT", "E:\\My Kazaa\\LIED.MP3");
  }
  std::string Start() const { return world_.DriveC() + "/START"; }

  TempWorld world_;
};

struct OnDriveCase {
  std::string name;
  std::string host_folder;  // below the world's root, or relative to C:\START
  bool relative;
  std::string typed;       // the DOS folder it is, as a user would type it
  std::string dos_folder;  // as the run names it
};

void PrintTo(const OnDriveCase& c, std::ostream* os) {
  *os << c.name;
}

class HostFolderOnDriveTest : public HostFolderTest,
                              public testing::WithParamInterface<OnDriveCase> {};

// The same screen, log and files as with the DOS folder typed, and one line
// more that says which folder that is.
TEST_P(HostFolderOnDriveTest, IsCheckedAsItsDosFolderTyped) {
  SKIP_UNDER_WINE("host paths of Linux");
  const OnDriveCase& c = GetParam();
  const std::string argument = c.relative ? c.host_folder : world_.root() + "/" + c.host_folder;
  const std::string host = Canonical(c.relative ? Start() + "/" + argument : argument);

  ProgramRun typed = RunProgram({c.typed}, Start());
  const std::string typed_log = LogBody(Start() + "/datwacht.log");
  // The log's first line names the second the run began; its body is
  // compared on its own.
  auto typed_files = FilesBelow(world_.root());
  typed_files.erase(Start() + "/datwacht.log");
  // A fresh world for the second run: the first one's repair made D:.
  world_.EmptyDrives();
  LayOut();
  ProgramRun given = RunProgram({argument}, Start());

  const std::string scan_line = kBanner + kDeletes + "Verzeichnispfad: ";
  ASSERT_TRUE(typed.output.starts_with(scan_line)) << typed.output;
  std::string expected = typed.output;
  expected.insert(scan_line.size() - std::string("Verzeichnispfad: ").size(),
                  Lines({"Ordner " + host + " ist " + c.dos_folder}));
  EXPECT_EQ(given.output, expected);
  EXPECT_EQ(given.status, typed.status);
  EXPECT_EQ(given.error_output, typed.error_output);
  EXPECT_EQ(LogBody(Start() + "/datwacht.log"), typed_log);
  auto given_files = FilesBelow(world_.root());
  given_files.erase(Start() + "/datwacht.log");
  EXPECT_EQ(given_files, typed_files);
}

INSTANTIATE_TEST_SUITE_P(Folders, HostFolderOnDriveTest,
                         testing::Values(OnDriveCase{"Absolute", "drive_e/Old/Kazaa", false,
                                                     "e:\\old\\kazaa", "E:\\OLD\\KAZAA\\"},
                                         OnDriveCase{"TrailingSlash", "drive_e/Old/Kazaa/", false,
                                                     "E:\\Old\\Kazaa", "E:\\OLD\\KAZAA\\"},
                                         OnDriveCase{"Relative", "../../drive_e/Old/Kazaa", true,
                                                     "E:\\OLD\\KAZAA\\", "E:\\OLD\\KAZAA\\"},
                                         OnDriveCase{"WithABlank", "drive_e/My Kazaa", false,
                                                     "E:\\My Kazaa", "E:\\MY KAZAA\\"},
                                         OnDriveCase{"DriveRoot", "drive_e/", false, "E:", "E:\\"}),
                         [](const testing::TestParamInfo<OnDriveCase>& info) {
                           return info.param.name;
                         });

// No drive holds it: nothing is run or made, and the line says how to give
// it a letter.
TEST_F(HostFolderTest, OnNoDriveEndsBeforeAnyCommand) {
  SKIP_UNDER_WINE("host paths of Linux");
  TempWorld::MakeFolder(world_.root() + "/elsewhere/it's kazaa");
  const std::string root = Canonical(world_.root());
  const std::string host = root + "/elsewhere/it's kazaa";
  const std::string link = Canonical(world_.Prefix() + "/dosdevices") + "/d:";
  const HostSnapshot before = SnapshotTree(world_.root(), {}, true);

  ProgramRun run = RunProgram({host + "/", "/nokill"}, Start());

  const std::string line = Lines({"Ordner " + host +
                                  " liegt auf keinem Laufwerk (Laufwerke: C: E:). Laufwerk D: "
                                  "wird er mit: ln -s '" +
                                  root + "/elsewhere/it'\\''s kazaa' '" + link + "'"});
  EXPECT_EQ(run.status, 100);
  EXPECT_EQ(run.output, kBanner + kKeeps + line);
  EXPECT_EQ(run.error_output, line);
  EXPECT_EQ(SnapshotChanges(before, SnapshotTree(world_.root(), {}, true)),
            std::vector<std::string>{});
}

// Two letters for one folder, as a repair's subst leaves them: no guess.
TEST_F(HostFolderTest, OnTwoDrivesAlikeEndsBeforeAnyCommand) {
  SKIP_UNDER_WINE("host paths of Linux");
  fs::create_directory_symlink("../../drive_e", world_.Prefix() + "/dosdevices/d:");
  const std::string host = Canonical(world_.DriveE() + "/Old/Kazaa");
  const HostSnapshot before = SnapshotTree(world_.root(), {}, true);

  ProgramRun run = RunProgram({host}, Start());

  const std::string line = Lines({"Ordner " + host +
                                  " liegt auf mehreren Laufwerken: D:\\OLD\\KAZAA\\ "
                                  "E:\\OLD\\KAZAA\\ - bitte einen davon angeben."});
  EXPECT_EQ(run.status, 100);
  EXPECT_EQ(run.output, kBanner + kDeletes + line);
  EXPECT_EQ(run.error_output, line);
  EXPECT_EQ(SnapshotChanges(before, SnapshotTree(world_.root(), {}, true)),
            std::vector<std::string>{});
}

// A word that names no host folder is what it was: one that begins with
// "/" a switch, any other a DOS folder, here one that is not there.
TEST_F(HostFolderTest, AWordThatNamesNoHostFolderIsReadAsBefore) {
  SKIP_UNDER_WINE("host paths of Linux");
  ProgramRun missing = RunProgram({world_.root() + "/drive_e/Nirgends"}, Start());
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.output.find("Kommando-Parameter /"), std::string::npos) << missing.output;

  ProgramRun slashed = RunProgram({"E:/Old/Kazaa"}, Start());
  EXPECT_EQ(slashed.status, 100);
  EXPECT_NE(slashed.output.find(Lines({"Verzeichnispfad: E:/OLD/KAZAA\\"})), std::string::npos)
      << slashed.output;
  EXPECT_TRUE(TempWorld::Exists(world_.DriveE() + "/Old/Kazaa/KAPUTT.DAT"));
}

}  // namespace
