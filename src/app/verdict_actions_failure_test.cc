#include <gtest/gtest.h>

#include <string>

#include "app/verdict_actions.h"
#include "verdict_actions_test.h"

namespace app {

namespace {

// A test run's lines of why, and a deletion that fails: what the verdict's
// actions show and keep.
using namespace std::string_literals;

// A test run shows under each DEFEKT and PFAD line the stored path whole,
// its control bytes masked as the verdict line's are, and with /move: the
// name the file would get in the quarantine; it deletes and moves nothing.
struct WhyCase {
  const char* name;
  common::Text stored_path;
  common::Text move_folder;  // empty: no /move:
  common::Text lines;        // what the screen and the log show
};

void PrintTo(const WhyCase& c, std::ostream* out) {
  *out << c.name;
}

class TestRunWhyTest : public ClassifyTest, public testing::WithParamInterface<WhyCase> {};

TEST_P(TestRunWhyTest, ShowsTheStoredPathAndWhereAMoveWouldPutTheFile) {
  const WhyCase& c = GetParam();
  run_.Settings.TestRun = true;
  run_.Settings.DeleteMode = false;
  run_.Settings.MoveFolder = c.move_folder;
  TempWorld::WriteFile(world_.DriveE() + "/Q/TAKEN.DAT", "another's");
  const common::Text bytes = StateFile(c.stored_path);
  TempWorld::WriteFile(Host("A.DAT"), bytes);
  TempWorld::WriteFile(Host("TAKEN.DAT"), bytes);

  Check("A.DAT", "Mein Lied.dat");
  Check("TAKEN.DAT", "TAKEN.DAT");

  EXPECT_EQ(Screen(), c.lines);
  EXPECT_EQ(Log(), kHeader + c.lines);
  EXPECT_EQ(TempWorld::ReadFile(Host("A.DAT")), bytes);
  EXPECT_EQ(TempWorld::ReadFile(Host("TAKEN.DAT")), bytes);
  EXPECT_EQ(TempWorld::ReadFile(world_.DriveE() + "/Q/TAKEN.DAT"), "another's");
}

INSTANTIATE_TEST_SUITE_P(
    StoredPaths, TestRunWhyTest,
    testing::Values(
        WhyCase{
            "NetworkPath", "\\\\NAS\\musik\\x.avi", "",
            "DEFEKT: Mein Lied.dat - ik\\x.avi\r\n        gespeichert: \\\\NAS\\musik\\x.avi\r\n"
            "DEFEKT: TAKEN.DAT - ik\\x.avi\r\n        gespeichert: \\\\NAS\\musik\\x.avi\r\n"},
        WhyCase{"OtherFolder", "D:\\Download\\Lied.mp3", "",
                "PFAD:   Mein Lied.dat (D:\\Downlo) - ad\\Lied.mp3\r\n"
                "        gespeichert: D:\\Download\\Lied.mp3\r\n"
                "PFAD:   TAKEN.DAT (D:\\Downlo) - ad\\Lied.mp3\r\n"
                "        gespeichert: D:\\Download\\Lied.mp3\r\n"},
        WhyCase{"ControlBytes", "\\\\NAS\\a\x1b[2J\rDEFEKT\x07.avi", "",
                "DEFEKT: Mein Lied.dat - 2J?DEFEKT?.avi\r\n        gespeichert: "
                "\\\\NAS\\a?[2J?DEFEKT?.avi\r\n"
                "DEFEKT: TAKEN.DAT - 2J?DEFEKT?.avi\r\n        gespeichert: "
                "\\\\NAS\\a?[2J?DEFEKT?.avi\r\n"},
        // A name taken in the quarantine: the short name numbered, as the
        // move would give it.
        WhyCase{"Moved", "..\\KAZAA\\KAPUTT.AVI", "E:\\Q\\",
                common::Text("DEFEKT: Mein Lied.dat - KAPUTT.AVI\r\n"
                             "        gespeichert: ..\\KAZAA\\KAPUTT.AVI\r\n"
                             "        würde verschoben nach E:\\Q\\A.DAT\r\n"
                             "DEFEKT: TAKEN.DAT - KAPUTT.AVI\r\n"
                             "        gespeichert: ..\\KAZAA\\KAPUTT.AVI\r\n"
                             "        würde verschoben nach E:\\Q\\TAKEN~1.DAT\r\n"_cp850)},
        // No line to add: the verdict line says it all.
        WhyCase{"Inside", "E:\\KAZAA\\Lied.mp3", "E:\\Q\\",
                "OK:     Mein Lied.dat - Lied.mp3\r\nOK:     TAKEN.DAT - Lied.mp3\r\n"}),
    [](const testing::TestParamInfo<WhyCase>& info) { return std::string(info.param.name); });

struct DeletionCase {
  const char* name;
  int error;
};

void PrintTo(const DeletionCase& c, std::ostream* out) {
  *out << c.name;
}

class DeletionFailureTest : public ClassifyTest,
                            public testing::WithParamInterface<DeletionCase> {};

// The failure comes after the line and the count, whatever it is.
TEST_P(DeletionFailureTest, StopsTheRunAfterTheDefektLine) {
  const DeletionCase& c = GetParam();
  TempWorld::WriteFile(Host("BAD.DAT"), StateFile("X:"));
  common::Text short_name = "BAD.DAT";
  if (c.error == 53) short_name = "GONE.DAT";
  common::FileNumber other_holder = c.error == 55 ? files::OpenRandom("BAD.DAT") : 0;
  if (c.error == 75) TempWorld::ReadOnly(Host("BAD.DAT"));

  run_.DownloadStateFile = files::OpenRandom("BAD.DAT");
  statefile::TrailerReading reading;
  statefile::ReadTrailer(run_.DownloadStateFile, run_.Settings.ScanFolder, reading);
  int error = 0;
  try {
    Act(reading, common::ListingEntry{short_name, "Kaputt.dat"});
  } catch (const run_end::RunTimeError& raised) {
    error = raised.number;
  }
  files::CloseFile(other_holder);

  EXPECT_EQ(error, c.error);
  EXPECT_EQ(Screen(), "DEFEKT: Kaputt.dat - \r\n");
  EXPECT_EQ(Log(), kHeader + "DEFEKT: Kaputt.dat - \r\n");
  EXPECT_EQ(run_.Counts[common::Verdict::kDefective], 1);
  EXPECT_TRUE(TempWorld::Exists(Host("BAD.DAT")));
}

INSTANTIATE_TEST_SUITE_P(Failures, DeletionFailureTest,
                         testing::Values(DeletionCase{"Missing", 53}, DeletionCase{"HeldOpen", 55},
                                         DeletionCase{"ReadOnly", 75}),
                         [](const testing::TestParamInfo<DeletionCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

}  // namespace app
