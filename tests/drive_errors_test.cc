// Runs of build/datwacht whose drives cannot be found: a Wine prefix without
// drives, and a start directory that lies on no drive. Each ends after the
// start-up lines with one line that says why, then the failure report.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "common/cp850.h"
#include "support/run_program.h"
#include "support/run_texts.h"
#include "support/state_files.h"
#include "support/temp_world.h"
#include "support/wine_mode.h"

using common::operator""_cp850;

namespace {

namespace fs = std::filesystem;

const std::string kStartLines =
    Lines({"DATWACHT - Checkt den Ordner von Kazaa auf defekte Dateien.", BannerLine2(),
           std::string("ACHTUNG: Defekte Dateien werden unwiderbringlich gelöscht!"_cp850),
           "Verzeichnispfad: E:\\KAZAA\\"});

// A world with a defective file in E:\KAZAA, which a run that went on would
// delete, and the prefixes and folders the cases need beside it.
class DriveErrorsTest : public ::testing::Test {
 protected:
  DriveErrorsTest() { MakeStateFile(Kazaa() + "/KAPUTT.DAT", "KAPUTT.AVI"); }
  std::string Kazaa() const { return world_.DriveE() + "/KAZAA"; }
  std::string Start() const { return world_.DriveC() + "/START"; }

  // Nothing of a run happened: no log or work file where it started, the
  // defective file kept, no drive link added to the world's prefix.
  void ExpectNothingDone(const std::string& cwd) {
    EXPECT_FALSE(TempWorld::Exists(cwd + "/datwacht.log"));
    EXPECT_FALSE(TempWorld::Exists(cwd + "/datwacht.dum"));
    EXPECT_TRUE(TempWorld::Exists(Kazaa() + "/KAPUTT.DAT"));
    EXPECT_EQ(std::distance(fs::directory_iterator(world_.Prefix() + "/dosdevices"),
                            fs::directory_iterator()),
              2);
  }
  TempWorld world_;
};

TEST_F(DriveErrorsTest, APrefixWithoutDrivesEndsTheRunWithError68) {
  SKIP_UNDER_WINE("the Windows build has its drives from Windows; WINEPREFIX is Wine's own");
  const std::string root = world_.root();
  TempWorld::MakeFolder(root + "/empty/dosdevices");
  // Entries that are no drives: Wine's serial ports and a raw device.
  TempWorld::MakeFolder(root + "/nodrives/dosdevices");
  fs::create_symlink("/dev/null", root + "/nodrives/dosdevices/com1");
  fs::create_symlink("/dev/null", root + "/nodrives/dosdevices/d::");
  fs::create_symlink("/dev/null", root + "/nodrives/dosdevices/d:");
  TempWorld::MakeFolder(root + "/folder/dosdevices/c:");  // a folder, not a link
  TempWorld::MakeFolder(root + "/präfix€");
  TempWorld::WriteFile(root + "/file/dosdevices", "");
  struct Case {
    std::string prefix;
    std::string shown;  // the prefix as the line names it, in CP850
    std::string lack;
  };
  const std::string no_folder = " hat keinen Ordner dosdevices.";
  const std::string no_drive = " hat keine Laufwerke in dosdevices.";
  const Case cases[] = {
      {root + "/missing", root + "/missing", no_folder},
      {root + "/präfix€", root + std::string("/präfix"_cp850) + "?", no_folder},
      {root + "/file", root + "/file", no_folder},
      {root + "/empty", root + "/empty", no_drive},
      {root + "/nodrives", root + "/nodrives", no_drive},
      {root + "/folder/", root + "/folder/", no_drive},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    ProgramRun run = RunProgram({"E:\\KAZAA"}, Start(), {"WINEPREFIX=" + c.prefix});
    EXPECT_EQ(MaskAddress(run.output),
              kStartLines + Lines({std::string("Wine-Präfix "_cp850) + c.shown + c.lack}) +
                  Report("Gerät nicht verfügbar"_cp850));
    EXPECT_EQ(run.status, 68);
    ExpectNothingDone(Start());
  }
}

// An empty WINEPREFIX counts as unset: the drives of ~/.wine, as before.
TEST_F(DriveErrorsTest, AnEmptyPrefixTakesTheHomeWine) {
  SKIP_UNDER_WINE("the Windows build has its drives from Windows; WINEPREFIX is Wine's own");
  const std::string home = world_.root() + "/home";
  TempWorld::MakeFolder(home + "/.wine");
  fs::create_directory_symlink(world_.Prefix() + "/dosdevices", home + "/.wine/dosdevices");
  ProgramRun run = RunProgram({"E:\\KAZAA"}, Start(), {"WINEPREFIX=", "HOME=" + home});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output.substr(0, kStartLines.size()), kStartLines);
  EXPECT_FALSE(TempWorld::Exists(Kazaa() + "/KAPUTT.DAT"));
}

TEST_F(DriveErrorsTest, AStartDirectoryOnNoDriveIsNamedBeforeError76) {
  SKIP_UNDER_WINE("a Windows program always starts on a drive");
  const std::string root = world_.root();
  TempWorld::MakeFolder(root + "/außen€");
  const std::string home = root + "/home";
  TempWorld::MakeFolder(home + "/.wine/dosdevices");
  struct Case {
    std::string cwd;
    std::vector<std::string> environment;
    std::string line;
  };
  const Case cases[] = {
      {root, {}, "Startordner " + root + " liegt auf keinem Laufwerk (Laufwerke: C: E:)."},
      {root + "/außen€",
       {},
       "Startordner " + root + std::string("/außen"_cp850) +
           "? liegt auf keinem Laufwerk (Laufwerke: C: E:)."},
      // Wine's own prefix may hold no drive: nothing to start on.
      {Start(),
       {"WINEPREFIX=", "HOME=" + home},
       "Startordner " + Start() + " liegt auf keinem Laufwerk (Laufwerke: keine)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cwd);
    ProgramRun run = RunProgram({"E:\\KAZAA"}, c.cwd, c.environment);
    EXPECT_EQ(MaskAddress(run.output),
              kStartLines + Lines({c.line}) + Report("Pfad nicht gefunden"));
    EXPECT_EQ(run.status, 76);
    ExpectNothingDone(c.cwd);
  }
}

}  // namespace
