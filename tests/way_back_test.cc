// The start directory as the first listing shows it must lead "cd" back to
// the folder the run started in. A host name that "cd" reads otherwise
// (trailing dots and blanks dropped, characters CP850 lacks shown as "?")
// ends the run before it changes anything, even with a folder beside it
// that "cd" would take instead.
#include <gtest/gtest.h>

#include <string>

#include "common/cp850.h"
#include "support/host_snapshot.h"
#include "support/run_program.h"
#include "support/run_texts.h"
#include "support/state_files.h"
#include "support/temp_world.h"
#include "support/wine_mode.h"

using common::operator""_cp850;

namespace {

struct WayBackCase {
  const char* name;
  std::string start;                     // host name of the start folder below C:\ (UTF-8)
  std::string sibling;                   // a folder beside it, or empty
  const char* not_under_wine = nullptr;  // why the case cannot hold on Windows
};

void PrintTo(const WayBackCase& c, std::ostream* os) {
  *os << c.name;
}

class WayBackTest : public testing::TestWithParam<WayBackCase> {};

TEST_P(WayBackTest, AStartFolderThatCdCannotEnterEndsTheRunWith76) {
  const WayBackCase& c = GetParam();
  if (c.not_under_wine) SKIP_UNDER_WINE(c.not_under_wine);
  TempWorld world;
  const std::string start = world.DriveC() + "/" + c.start;
  TempWorld::MakeFolder(start);
  MakeStateFile(world.DriveC() + "/KAZAA/KAPUTT.DAT", "..\\KAZAA\\KAPUTT.AVI");
  if (!c.sibling.empty()) {
    const std::string sibling = world.DriveC() + "/" + c.sibling;
    TempWorld::WriteFile(sibling + "/DATWACHT.DUM", "someone else's file");
    MakeStateFile(sibling + "/KAPUTT.DAT", "..\\KAPUTT.AVI");
  }
  const HostSnapshot before = SnapshotTree(world.root(), {start}, true);

  ProgramRun run = RunProgram({"C:\\KAZAA"}, start);

  EXPECT_EQ(run.status, 76);
  EXPECT_EQ(MaskAddress(run.output),
            Lines({"DATWACHT - Checkt den Ordner von Kazaa auf defekte Dateien.", BannerLine2(),
                   std::string("ACHTUNG: Defekte Dateien werden unwiderbringlich gelöscht!"_cp850),
                   "Verzeichnispfad: C:\\KAZAA\\"}) +
                Report("Pfad nicht gefunden"));
  // The start folder itself changed its time with the first listing, which
  // is gone again; nothing else changed, the scan folder on the start drive
  // included.
  for (const std::string& change :
       SnapshotChanges(before, SnapshotTree(world.root(), {start}, true)))
    if (change != "changed " + start) ADD_FAILURE() << change;
  EXPECT_TRUE(SnapshotTree(start).empty());
}

// Wine cannot start a program in such a folder: it starts it in another.
constexpr const char* kNoWindowsName = "a folder name ending in a dot or blank is Linux-only";

INSTANTIATE_TEST_SUITE_P(
    Names, WayBackTest,
    testing::Values(WayBackCase{"TrailingDot", "X.", "X", kNoWindowsName},
                    WayBackCase{"TrailingBlank", "Y ", "Y", kNoWindowsName},
                    WayBackCase{"TrailingDotAlone", "V.", "", kNoWindowsName},
                    // Both show as "Z?"; "cd" takes the first in dir's order.
                    WayBackCase{"OutsideCp850", "Z\xE6\x9C\xAC", "Z\xE6\x97\xA5"}),
    [](const testing::TestParamInfo<WayBackCase>& info) { return std::string(info.param.name); });

}  // namespace
