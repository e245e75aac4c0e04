// Whole runs with the options /test and /move:, and what a failed run says on
// standard error: a test run changes nothing in the world; a move puts every
// defective file's bytes into the quarantine and nothing else there, also
// onto another file system, and keeps the original when anything fails.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "common/cp850.h"
#include "support/host_snapshot.h"
#include "support/run_program.h"
#include "support/run_texts.h"
#include "support/special_files.h"
#include "support/state_files.h"
#include "support/temp_world.h"
#include "support/unprivileged_run.h"
#include "support/wine_mode.h"

using common::operator""_cp850;

namespace {

namespace fs = std::filesystem;

const std::string kTestLine(
    "TESTLAUF: Nichts wird gelöscht, verschoben oder angelegt; datwacht.log bleibt, wie es ist."_cp850);

class OptionsTest : public testing::Test {
 protected:
  std::string Kazaa() const { return world_.DriveE() + "/KAZAA"; }
  std::string Start() const { return world_.DriveC() + "/START"; }

  // Every verdict, two defective files, and foreign prefixes for the repair.
  void EveryVerdict() {
    MakeStateFile(Kazaa() + "/LIED.DAT", "E:\\KAZAA\\LIED.MP3");
    MakeStateFile(Kazaa() + "/KAPUTT.DAT", "..\\KAZAA\\KAPUTT.AVI", {"--payload", "5000"});
    MakeStateFile(Kazaa() + "/netz.dat", "\\\\SERVER\\FREIGABE\\FILM.AVI");
    MakeStateFile(Kazaa() + "/ALT.DAT", "D:\\KAZAA\\ALT.MP3");
    MakeStateFile(Kazaa() + "/ARCHIV.DAT", "E:\\ALT\\MUSIK\\A.MP3");
    TempWorld::WriteFile(Kazaa() + "/LEER.DAT", "");
  }

  // The bytes of every file below `folder`, by name.
  static std::map<std::string, std::string> FilesIn(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.is_regular_file())
        files[entry.path().filename()] = TempWorld::ReadFile(entry.path());
    return files;
  }

  TempWorld world_;
};

TEST_F(OptionsTest, ATestRunShowsEverythingAndChangesNothing) {
  EveryVerdict();
  TempWorld::WriteFile(Start() + "/datwacht.log", "the last real run's record\r\n");
  // Drives, prefix and start folder, with every file's bytes.
  const HostSnapshot before = SnapshotTree(world_.root(), {}, true);

  ProgramRun run = RunProgram({"E:\\KAZAA", "/TeSt"}, Start());

  EXPECT_EQ(run.status, 0);
  // The work file came and went: the start folder's own time is all that
  // may differ; its entries are compared with everything else.
  HostSnapshot after = SnapshotTree(world_.root(), {}, true);
  HostSnapshot before_but_start = before;
  before_but_start.erase(Start());
  after.erase(Start());
  EXPECT_EQ(SnapshotChanges(before_but_start, after), std::vector<std::string>{});
  const std::string screen = run.output;
  EXPECT_NE(screen.find(Lines({std::string("ACHTUNG: Defekte Dateien werden NICHT gelöscht!"_cp850),
                               kTestLine, "Verzeichnispfad: E:\\KAZAA\\"})),
            std::string::npos)
      << screen;
  // Under each DEFEKT and PFAD line the stored path whole: why the verdict.
  EXPECT_NE(
      screen.find(Lines(
          {"PFAD:   ALT.DAT (D:\\KAZAA\\) - ALT.MP3", "        gespeichert: D:\\KAZAA\\ALT.MP3",
           "PFAD:   ARCHIV.DAT (E:\\ALT\\MU) - SIK\\A.MP3",
           "        gespeichert: E:\\ALT\\MUSIK\\A.MP3", "DEFEKT: KAPUTT.DAT - KAPUTT.AVI",
           "        gespeichert: ..\\KAZAA\\KAPUTT.AVI", "NOFILE: LEER.DAT",
           "OK:     LIED.DAT - LIED.MP3", "DEFEKT: netz.dat - FREIGABE\\FILM.AVI",
           "        gespeichert: \\\\SERVER\\FREIGABE\\FILM.AVI"})),
      std::string::npos)
      << screen;
  // The repair's commands, where it would run them: after the path list,
  // before the summary, in its order.
  EXPECT_NE(screen.find(Lines({"E:\\ALT\\MU", "TEST:   net use D: /DELETE >nul",
                               "TEST:   subst D: E:\\ >nul", "TEST:   E:", "TEST:   cd E:\\",
                               "TEST:   mkdir KAZAA >nul", "TEST:   cd KAZAA >nul",
                               "TEST:   E:", "TEST:   cd E:\\", "TEST:   mkdir ALT >nul",
                               "TEST:   cd ALT >nul"}) +
                        Lines(ScreenSummary({.defective = 2, .other = 2, .ok = 1, .no_file = 1}))),
            std::string::npos)
      << screen;
}

// The repair stops its chain at a link; a test run, which enters no folder,
// shows it stopping there too.
TEST_F(OptionsTest, ATestRunShowsTheRepairStoppingAtALink) {
  SKIP_UNDER_WINE("Wine 8 shows a Unix link as the folder it points to");
  MakeStateFile(Kazaa() + "/ARCHIV.DAT", "E:\\ALT\\MUSIK\\A.MP3");
  TempWorld::MakeFolder(world_.root() + "/elsewhere");
  fs::create_directory_symlink(world_.root() + "/elsewhere", world_.DriveE() + "/ALT");

  ProgramRun run = RunProgram({"E:\\KAZAA", "/test"}, Start());

  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find(Lines({"E:\\ALT\\MU", "TEST:   E:", "TEST:   cd E:\\"}) +
                            Lines(ScreenSummary({.other = 1}))),
            std::string::npos)
      << run.output;
}

// As a user who may write nothing but the start folder, where the log is
// another's: a test run goes through, where a real one could not write its
// log.
TEST_F(OptionsTest, ATestRunNeedsNoWriteAccessBeyondTheWorkFile) {
  SKIP_UNDER_WINE("runs as another POSIX user, and Wine serves only the prefix's owner");
  EveryVerdict();
  TempWorld::WriteFile(Start() + "/datwacht.log", "the last real run's record\r\n");
  chmod((Start() + "/datwacht.log").c_str(), 0444);
  OpenTheWayTo(world_.root(), Start());
  OpenTheWayTo(world_.root(), Kazaa());
  OpenTheWayTo(world_.root(), world_.Prefix() + "/dosdevices");
  chmod(Start().c_str(), 0777);

  ProgramRun run = RunUnprivileged({"E:\\KAZAA", "/test"}, Start());
  if (run.status >= 125 && run.status <= 127)
    GTEST_SKIP() << "cannot run the program as an unprivileged user here: " << run.status;

  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(run.output.ends_with(
      Lines(ScreenSummary({.defective = 2, .other = 2, .ok = 1, .no_file = 1}))))
      << run.output;
  EXPECT_EQ(TempWorld::ReadFile(Start() + "/datwacht.log"), "the last real run's record\r\n");
  EXPECT_EQ(FilesIn(Start()).size(), 1u);
}

// The defective files go to D:\QUARANT, another drive on the same file
// system; one name is taken there already.
TEST_F(OptionsTest, AMoveTakesEachDefectiveFileIntoTheQuarantine) {
  EveryVerdict();
  const std::string quarantine = world_.root() + "/drive_d/QUARANT";
  TempWorld::MakeFolder(quarantine);
  fs::create_directory_symlink("../../drive_d", world_.Prefix() + "/dosdevices/d:");
  TempWorld::WriteFile(quarantine + "/KAPUTT.DAT", "was there before");
  const std::string broken = TempWorld::ReadFile(Kazaa() + "/KAPUTT.DAT");
  const std::string network = TempWorld::ReadFile(Kazaa() + "/netz.dat");
  auto kept = FilesIn(Kazaa());
  kept.erase("KAPUTT.DAT");
  kept.erase("netz.dat");

  ProgramRun run = RunProgram({"E:\\KAZAA", "/move:d:\\quarant"}, Start());

  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(
      FilesIn(quarantine),
      (std::map<std::string, std::string>{
          {"KAPUTT.DAT", "was there before"}, {"KAPUTT~1.DAT", broken}, {"netz.dat", network}}));
  EXPECT_EQ(FilesIn(Kazaa()), kept);
  const std::string log = LogBody(Start() + "/datwacht.log");
  EXPECT_NE(log.find(Lines({"DEFEKT: KAPUTT.DAT - KAPUTT.AVI",
                            "        verschoben nach D:\\QUARANT\\KAPUTT~1.DAT"})),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(Lines({"DEFEKT: netz.dat - FREIGABE\\FILM.AVI",
                            "        verschoben nach D:\\QUARANT\\netz.dat"})),
            std::string::npos)
      << log;
  EXPECT_NE(
      run.output.find(Lines({"ACHTUNG: Defekte Dateien werden nach D:\\QUARANT\\ verschoben!"})),
      std::string::npos);
}

// A test run says where each defective file would go; a name taken there
// gives the short name numbered, as the move would.
TEST_F(OptionsTest, AMoveWithNoKillOrTestMovesNothing) {
  EveryVerdict();
  TempWorld::WriteFile(world_.DriveE() + "/Q/KAPUTT.DAT", "was there before");
  const auto files = FilesIn(Kazaa());
  for (const char* option : {"/nokill", "/test"}) {
    SCOPED_TRACE(option);
    ProgramRun run = RunProgram({"E:\\KAZAA", "/move:E:\\Q", option}, Start());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(FilesIn(Kazaa()), files);
    EXPECT_EQ(FilesIn(world_.DriveE() + "/Q"),
              (std::map<std::string, std::string>{{"KAPUTT.DAT", "was there before"}}));
    const bool test_run = option == std::string("/test");
    const std::string would_move =
        Lines({"DEFEKT: KAPUTT.DAT - KAPUTT.AVI", "        gespeichert: ..\\KAZAA\\KAPUTT.AVI",
               std::string("        würde verschoben nach E:\\Q\\KAPUTT~1.DAT"_cp850)});
    EXPECT_EQ(run.output.find(would_move) != std::string::npos, test_run) << run.output;
    EXPECT_EQ(run.output.find("gespeichert") != std::string::npos, test_run) << run.output;
  }
}

// Before anything is changed: no listing, no log, no file moved.
TEST_F(OptionsTest, AQuarantineThatCannotBeUsedEndsTheRunAtTheStart) {
  EveryVerdict();
  const HostSnapshot before = SnapshotTree(world_.root(), {}, true);
  struct Case {
    std::string option;
    std::string line;
  } cases[] = {
      {"/move:E:\\NIRGENDS", "Zielordner E:\\NIRGENDS\\ von /move: gibt es nicht."},
      {"/move:Q:\\", "Zielordner Q:\\ von /move: gibt es nicht."},
      {"/move:E:\\KAZAA\\KAPUTT.DAT",
       "Zielordner E:\\KAZAA\\KAPUTT.DAT\\ von /move: gibt es nicht."},
      {"/MOVE:e:\\kazaa", std::string("Zielordner E:\\KAZAA\\ von /move: ist der geprüfte Ordner "
                                      "selbst."_cp850)},
      {"/move:", "Nach /move: fehlt der Zielordner."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    ProgramRun run = RunProgram({"E:\\KAZAA", c.option}, Start());
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.output.ends_with(Lines({c.line}))) << run.output;
    EXPECT_EQ(run.error_output, Lines({c.line}));
    EXPECT_EQ(SnapshotChanges(before, SnapshotTree(world_.root(), {}, true)),
              std::vector<std::string>{});
  }
}

// The same folder under another drive letter is the scan folder too.
TEST_F(OptionsTest, TheScanFolderUnderAnotherLetterIsNoQuarantine) {
  EveryVerdict();
  fs::create_directory_symlink("../../drive_e", world_.Prefix() + "/dosdevices/f:");
  ProgramRun run = RunProgram({"E:\\KAZAA", "/move:F:\\KAZAA"}, Start());
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(TempWorld::Exists(Kazaa() + "/KAPUTT.DAT"));
}

// A user who may not change the scan folder: standard error names the
// folder's missing right and what to do, not just the error.
TEST_F(OptionsTest, ARefusedDeletionSaysWhy) {
  SKIP_UNDER_WINE("runs as another POSIX user, and Wine serves only the prefix's owner");
  MakeStateFile(Kazaa() + "/KAPUTT.DAT", "..\\KAZAA\\KAPUTT.AVI");
  OpenTheWayTo(world_.root(), Start());
  OpenTheWayTo(world_.root(), Kazaa());
  OpenTheWayTo(world_.root(), world_.Prefix() + "/dosdevices");
  chmod(Start().c_str(), 0777);
  chmod(Kazaa().c_str(), 0755);
  chmod((Kazaa() + "/KAPUTT.DAT").c_str(), 0666);

  ProgramRun run = RunUnprivileged({"E:\\KAZAA"}, Start());
  if (run.status >= 125 && run.status <= 127)
    GTEST_SKIP() << "cannot run the program as an unprivileged user here: " << run.status;

  EXPECT_EQ(run.status, 75) << run.output;
  EXPECT_NE(run.error_output.find(std::string(
                "DATWACHT: Fehler 75 (Pfad-/Datei-Zugriffsfehler): E:\\KAZAA\\KAPUTT.DAT - "
                "keine Schreibberechtigung im Ordner E:\\KAZAA\\\r\n"
                "DATWACHT: Abhilfe: das Recht zum L\x94schen geben, oder mit /nokill nur pr\x81"
                "fen.\r\n")),
            std::string::npos)
      << run.error_output;
  EXPECT_TRUE(TempWorld::Exists(Kazaa() + "/KAPUTT.DAT"));
}

// A failed run names its failure and file on standard error; the screen's
// report is as before.
TEST_F(OptionsTest, AFailureIsNamedOnStandardError) {
  MakeStateFile(Kazaa() + "/KAPUTT.DAT", "..\\KAZAA\\KAPUTT.AVI");
  chmod((Kazaa() + "/KAPUTT.DAT").c_str(), 0444);

  ProgramRun run = RunProgram({"E:\\KAZAA"}, Start());

  EXPECT_EQ(run.status, 75);
  EXPECT_TRUE(MaskAddress(run.output).ends_with(Report("Pfad-/Datei-Zugriffsfehler")));
  EXPECT_NE(run.error_output.find(std::string(
                "DATWACHT: Fehler 75 (Pfad-/Datei-Zugriffsfehler): E:\\KAZAA\\KAPUTT.DAT - "
                "die Datei ist schreibgesch\x81tzt\r\n"
                "DATWACHT: Abhilfe: das Recht zum L\x94schen geben, oder mit /nokill nur pr\x81"
                "fen.\r\n")),
            std::string::npos)
      << run.error_output;
}

TEST_F(OptionsTest, AMoveOntoAnotherFileSystemCopiesComparesAndDeletes) {
  const std::string quarantine = world_.DriveE() + "/Q";
  MountedFolder tmpfs(quarantine, "4m");
  if (!tmpfs.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
  MakeStateFile(Kazaa() + "/LIED.DAT", "E:\\KAZAA\\LIED.MP3");
  MakeStateFile(Kazaa() + "/KAPUTT.DAT", "..\\KAZAA\\KAPUTT.AVI", {"--payload", "200000"});
  TempWorld::WriteFile(quarantine + "/KAPUTT.DAT", "older");
  const std::string broken = TempWorld::ReadFile(Kazaa() + "/KAPUTT.DAT");

  ProgramRun run = RunProgram({"E:\\KAZAA", "/move:E:\\Q"}, Start());

  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(FilesIn(quarantine), (std::map<std::string, std::string>{{"KAPUTT.DAT", "older"},
                                                                     {"KAPUTT~1.DAT", broken}}));
  EXPECT_FALSE(TempWorld::Exists(Kazaa() + "/KAPUTT.DAT"));
  EXPECT_TRUE(TempWorld::Exists(Kazaa() + "/LIED.DAT"));
  EXPECT_NE(run.output.find("        verschoben nach E:\\Q\\KAPUTT~1.DAT\r\n"), std::string::npos);
}

// Sets or clears the immutable flag of `path`; false where it cannot be had.
bool SetImmutable(const std::string& path, bool on) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
  done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return done;
}

// The copy is made and checked, but the original cannot be deleted: the
// copy goes again, so that the file is in one place only.
TEST_F(OptionsTest, AnOriginalThatCannotGoIsKeptAndItsCopyTakenAway) {
  SKIP_UNDER_WINE("the immutable flag is Linux's");
  const std::string quarantine = world_.DriveE() + "/Q";
  MountedFolder tmpfs(quarantine, "4m");
  if (!tmpfs.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
  const std::string defective = Kazaa() + "/KAPUTT.DAT";
  MakeStateFile(defective, "..\\KAZAA\\KAPUTT.AVI");
  const std::string broken = TempWorld::ReadFile(defective);
  if (!SetImmutable(defective, true)) GTEST_SKIP() << "no immutable flag on this file system";

  ProgramRun run = RunProgram({"E:\\KAZAA", "/move:E:\\Q"}, Start());
  SetImmutable(defective, false);

  EXPECT_EQ(run.status, 75);
  EXPECT_EQ(TempWorld::ReadFile(defective), broken);
  EXPECT_TRUE(fs::is_empty(quarantine));
}

TEST_F(OptionsTest, AFullQuarantineKeepsTheOriginal) {
  const std::string quarantine = world_.DriveE() + "/Q";
  MountedFolder tmpfs(quarantine, "64k");
  if (!tmpfs.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
  MakeStateFile(Kazaa() + "/KAPUTT.DAT", "..\\KAZAA\\KAPUTT.AVI", {"--payload", "500000"});
  const std::string broken = TempWorld::ReadFile(Kazaa() + "/KAPUTT.DAT");

  ProgramRun run = RunProgram({"E:\\KAZAA", "/move:E:\\Q"}, Start());

  EXPECT_EQ(run.status, 61);
  EXPECT_TRUE(MaskAddress(run.output).ends_with(Report("Diskette/Festplatte voll"))) << run.output;
  EXPECT_EQ(TempWorld::ReadFile(Kazaa() + "/KAPUTT.DAT"), broken);
  EXPECT_TRUE(fs::is_empty(quarantine));
  EXPECT_NE(run.error_output.find(
                "DATWACHT: Fehler 61 (Diskette/Festplatte voll): E:\\Q\\KAPUTT.DAT\r\n"),
            std::string::npos)
      << run.error_output;
}

}  // namespace
