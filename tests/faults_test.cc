// Whole runs that meet a fault: a file that may not be deleted, a start
// directory that may not be written, a full disk under the log, a scan folder
// that is not there, a file that shrinks between the listing and its check.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "common/cp850.h"
#include "support/full_disk.h"
#include "support/host_snapshot.h"
#include "support/open_gate.h"
#include "support/run_program.h"
#include "support/run_texts.h"
#include "support/running_program.h"
#include "support/state_files.h"
#include "support/temp_world.h"
#include "support/unprivileged_run.h"
#include "support/wine_mode.h"

namespace {

namespace fs = std::filesystem;

class FaultTest : public testing::Test {
 protected:
  std::string Kazaa() const { return world_.DriveE() + "/KAZAA"; }
  std::string Start() const { return world_.DriveC() + "/START"; }
  std::string Log() const { return Start() + "/datwacht.log"; }

  TempWorld world_;
};

TEST_F(FaultTest, ReadOnlyDefectiveFileInDeleteModeEndsTheRunWithError75) {
  MakeStateFile(Kazaa() + "/A.DAT", "E:\\KAZAA\\A.MP3");
  MakeStateFile(Kazaa() + "/KAPUTT.DAT", "..\\KAZAA\\KAPUTT.AVI");
  chmod((Kazaa() + "/KAPUTT.DAT").c_str(), 0444);
  MakeStateFile(Kazaa() + "/Z.DAT", "E:\\KAZAA\\Z.MP3");
  const std::string defective = TempWorld::ReadFile(Kazaa() + "/KAPUTT.DAT");

  ProgramRun run = RunProgram({"E:\\KAZAA"}, Start());

  EXPECT_EQ(run.status, 75);
  // Its DEFEKT line on the screen and in the log, then the report; the file
  // after it is never judged.
  const std::string lines = Lines({"OK:     A.DAT - A.MP3", "DEFEKT: KAPUTT.DAT - KAPUTT.AVI"});
  EXPECT_TRUE(MaskAddress(run.output).ends_with(lines + Report("Pfad-/Datei-Zugriffsfehler")))
      << run.output;
  EXPECT_EQ(LogBody(Log()), "\r\n" + lines);
  EXPECT_EQ(TempWorld::ReadFile(Kazaa() + "/KAPUTT.DAT"), defective);
}

TEST_F(FaultTest, StartDirectoryThatCannotBeWrittenEndsTheRunWithError53) {
  SKIP_UNDER_WINE("runs as another POSIX user, and Wine serves only the prefix's owner");
  MakeStateFile(Kazaa() + "/KAPUTT.DAT", "..\\KAZAA\\KAPUTT.AVI");
  // Root may write anywhere: the run goes as a user without rights, who must
  // still reach the world.
  OpenTheWayTo(world_.root(), Start());
  OpenTheWayTo(world_.root(), world_.Prefix() + "/dosdevices");
  chmod(Start().c_str(), 0555);

  ProgramRun run = RunUnprivileged({"E:\\KAZAA"}, Start());
  // 125: no change of user; 126, 127: the world or the program out of its
  // reach (a temporary folder or build below a private home, say).
  if (run.status >= 125 && run.status <= 127)
    GTEST_SKIP() << "cannot run the program as an unprivileged user here: " << run.status;

  EXPECT_EQ(run.status, 53);
  EXPECT_TRUE(
      MaskAddress(run.output)
          .ends_with(Lines({"Verzeichnispfad: E:\\KAZAA\\", "Fehler beim Anlegen der Datei"}) +
                     Report("Datei nicht gefunden")))
      << run.output;
  EXPECT_TRUE(fs::is_empty(Start()));
  EXPECT_TRUE(TempWorld::Exists(Kazaa() + "/KAPUTT.DAT"));
}

// The log is written in blocks: a full disk shows when the first block goes
// out, at the end of a short run or in the middle of a long one.
struct FullDiskCase {
  std::string name;
  int files;
  bool summary_shown;
};

void PrintTo(const FullDiskCase& c, std::ostream* os) {
  *os << c.name;
}

class FullDiskTest : public FaultTest, public testing::WithParamInterface<FullDiskCase> {};

TEST_P(FullDiskTest, LogOnAFullDiskEndsTheRunWithError61) {
  SKIP_UNDER_WINE("the full disk is a Linux device node");
  const FullDiskCase& c = GetParam();
  MakeStateFolder(Kazaa(), c.files, "E:\\KAZAA\\", {"--mix", "1,0,0,0"});
  if (!MakeFullDisk(Log())) GTEST_SKIP() << "no device here";
  HostSnapshot before = SnapshotTree(Kazaa(), {}, true);

  ProgramRun run = RunProgram({"E:\\KAZAA"}, Start());

  EXPECT_EQ(run.status, 61);
  std::string output = MaskAddress(run.output);
  ASSERT_TRUE(output.ends_with(Report("Diskette/Festplatte voll"))) << output.substr(0, 2000);
  output.resize(output.size() - Report("Diskette/Festplatte voll").size());
  EXPECT_EQ(output.ends_with(Lines(ScreenSummary({.ok = c.files}))), c.summary_shown);
  if (!c.summary_shown) {
    EXPECT_EQ(output.find("Zusammenfassung:"), std::string::npos);
    EXPECT_TRUE(output.ends_with(".MP3\r\n")) << output.substr(output.size() - 200);
  }
  EXPECT_TRUE(SnapshotChanges(before, SnapshotTree(Kazaa(), {}, true)).empty());
}

INSTANTIATE_TEST_SUITE_P(Sizes, FullDiskTest,
                         testing::Values(FullDiskCase{"ShortRun", 3, true},
                                         FullDiskCase{"LongRun", 3000, false}),
                         [](const testing::TestParamInfo<FullDiskCase>& info) {
                           return info.param.name;
                         });

// A scan folder that is not there lists no file: the run goes as for an
// empty folder, with four zero counts, and leaves the world as it was; it
// ends with a status of its own and names the folder on standard error.
struct MissingFolderCase {
  std::string name;
  std::string argument;
  std::string scan_folder;
};

void PrintTo(const MissingFolderCase& c, std::ostream* os) {
  *os << c.name;
}

class MissingFolderTest : public FaultTest,
                          public testing::WithParamInterface<MissingFolderCase> {};

TEST_P(MissingFolderTest, ChecksNothingAndChangesNothing) {
  const MissingFolderCase& c = GetParam();
  MakeStateFile(Kazaa() + "/KAPUTT.DAT", "..\\KAZAA\\KAPUTT.AVI");
  HostSnapshot before = SnapshotTree(world_.root(), {Start()});

  ProgramRun run = RunProgram({c.argument}, Start());

  EXPECT_EQ(run.status, 100);
  EXPECT_NE(run.error_output.find("DATWACHT: Ordner " + c.scan_folder + " gibt es nicht.\r\n"),
            std::string::npos)
      << run.error_output;
  const std::vector<std::string> tail = {"", "Pfade:", c.scan_folder};
  EXPECT_TRUE(run.output.ends_with(Lines({"Verzeichnispfad: " + c.scan_folder}) + Lines(tail) +
                                   Lines(ScreenSummary({}))))
      << run.output;
  EXPECT_EQ(LogBody(Log()),
            Lines({"", "", "Zusammenfassung:", "", "Defekt: 0  Dateien.", "Pfad: 0  Dateien.",
                   "OK: 0  Dateien.", "NoFile: 0  Dateien.", "", "Zusammen 0  Dateien."}));
  // Only the log is new, in the start directory.
  std::vector<std::string> changes =
      SnapshotChanges(before, SnapshotTree(world_.root(), {Start()}));
  EXPECT_EQ(changes, std::vector<std::string>{"changed " + Start()});
  EXPECT_EQ(fs::directory_iterator(Start())->path().filename(), "datwacht.log");
}

INSTANTIATE_TEST_SUITE_P(
    Folders, MissingFolderTest,
    testing::Values(MissingFolderCase{"NoSuchDrive", "Q:\\KAZAA", "Q:\\KAZAA\\"},
                    MissingFolderCase{"AFileForAFolder", "E:\\KAZAA\\KAPUTT.DAT",
                                      "E:\\KAZAA\\KAPUTT.DAT\\"},
                    MissingFolderCase{"NoSuchFolderBelow", "E:\\KAZAA\\NIRGENDS\\TIEF",
                                      "E:\\KAZAA\\NIRGENDS\\TIEF\\"}),
    [](const testing::TestParamInfo<MissingFolderCase>& info) { return info.param.name; });

// B.DAT shrinks after the listing was made and before its check: two gates
// listed before it hold the run in between.
struct ShrinkCase {
  std::string name;
  int64_t cut;  // bytes taken from the end; -1: all
};

void PrintTo(const ShrinkCase& c, std::ostream* os) {
  *os << c.name;
}

class ShrinkTest : public FaultTest, public testing::WithParamInterface<ShrinkCase> {};

TEST_P(ShrinkTest, AFileThatShrinksAfterTheListingIsJudgedAsItIsThen) {
  const ShrinkCase& c = GetParam();
  TempWorld::MakeFolder(Kazaa());
  OpenGate first(Kazaa() + "/A1.DAT");
  OpenGate second(Kazaa() + "/A2.DAT");
  if (!first.Available() || !second.Available()) GTEST_SKIP() << "no open gate without root";
  const std::string b = Kazaa() + "/B.DAT";
  MakeStateFile(b, "E:\\KAZAA\\B.MP3", {"--payload", "5000"});
  const int64_t size = int64_t(fs::file_size(b));
  const int64_t left = c.cut < 0 ? 0 : size - c.cut;

  RunningProgram running = StartProgram({"E:\\KAZAA"}, Start());
  bool passed_first = first.Pass();
  if (passed_first) fs::resize_file(b, uintmax_t(left));
  bool passed_second = passed_first && second.Pass();
  first.Release();
  second.Release();
  ProgramRun run = FinishProgram(running);

  ASSERT_TRUE(passed_first && passed_second) << run.output;
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> lines = {"NOFILE: A1.DAT", "NOFILE: A2.DAT", "NOFILE: B.DAT"};
  EXPECT_NE(run.output.find(Lines(lines)), std::string::npos) << run.output;
  EXPECT_TRUE(run.output.ends_with(Lines(ScreenSummary({.no_file = 3})))) << run.output;
  // Judged, never deleted, never written.
  ASSERT_TRUE(TempWorld::Exists(b));
  EXPECT_EQ(int64_t(fs::file_size(b)), left);
}

INSTANTIATE_TEST_SUITE_P(Cuts, ShrinkTest,
                         testing::Values(ShrinkCase{"Emptied", -1},
                                         ShrinkCase{"SignatureCutOff", 6},
                                         ShrinkCase{"TrailerCutOff", 40}),
                         [](const testing::TestParamInfo<ShrinkCase>& info) {
                           return info.param.name;
                         });

}  // namespace
