// Whole runs of build/datwacht in throw-away DOS worlds: the screen bytes,
// datwacht.log, what is left in the folders, the drive links and the exit
// status.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "common/cp850.h"
#include "support/open_gate.h"
#include "support/run_program.h"
#include "support/run_texts.h"
#include "support/running_program.h"
#include "support/state_files.h"
#include "support/temp_world.h"
#include "support/wine_mode.h"

using common::operator""_cp850;

namespace {

namespace fs = std::filesystem;

// The scenarios leave these two lines out of `screen` and RunTest puts them in front. A run that
// ends on its arguments (status 1) or on its start directory (status 76) is thus held to printing
// them as well.
const std::string kBanner =
    Lines({"DATWACHT - Checkt den Ordner von Kazaa auf defekte Dateien.", BannerLine2()});
// Expected from a run without /nokill, even when the scan folder is missing or the arguments are
// refused. The tests compare screen bytes, so the ö has to stand here as its code page 850 byte.
const std::string kDeletes =
    Lines({std::string("ACHTUNG: Defekte Dateien werden unwiderbringlich gelöscht!"_cp850)});
// Takes the place of kDeletes when the run is given /nokill; the switch is tried as "/NoKill" too,
// so its letter case must not matter.
const std::string kKeeps =
    Lines({std::string("ACHTUNG: Defekte Dateien werden NICHT gelöscht!"_cp850)});

// The path list as the screen shows it: a blank line, the heading, then one line per entry. The
// scenarios use it for `screen` alone; the log goes from the verdict lines straight to its
// summary.
std::vector<std::string> PathList(const std::vector<std::string>& entries) {
  std::vector<std::string> lines = {"", "Pfade:"};
  lines.insert(lines.end(), entries.begin(), entries.end());
  return lines;
}

// Strings the parts together in the order given, so that a scenario can mix literal lines with
// shared lists. A part of {""} stands for one blank line, which is how the expected logs begin.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// A Kazaa folder of every verdict: files in E:\KAZAA, a folder and a text
// file that are no entries.
void MixedFolder(TempWorld& world) {
  std::string kazaa = world.DriveE() + "/KAZAA";
  MakeStateFile(kazaa + "/LIED.DAT", "E:\\KAZAA\\MUSIK\\LIED.MP3", {"--payload", "3000"});
  // Lower case in the extension and in the stored prefix: the file must still be listed and its
  // prefix still match E:\KAZAA\, while the line shows both names in their own letter case.
  MakeStateFile(kazaa + "/mein film.dat", "e:\\kazaa\\Mein Film.avi");
  MakeStateFile(kazaa + "/KAPUTT.DAT", "..\\KAZAA\\KAPUTT.AVI");
  MakeStateFile(kazaa + "/ALT.DAT", "D:\\KAZAA\\ALT.MP3");
  // The cut falls inside a folder name: 9 characters give E:\ALT\MU and leave SIK\A.MP3. The
  // repair then makes E:\ALT and nothing for the broken-off MU.
  MakeStateFile(kazaa + "/ARCHIV.DAT", "E:\\ALT\\MUSIK\\A.MP3");
  // Zero bytes hold no path to judge, which is the NOFILE verdict; the file must outlive the run.
  TempWorld::WriteFile(kazaa + "/LEER.DAT", "");
  TempWorld::WriteFile(kazaa + "/LIESMICH.TXT", "kein Zustand");
  // A folder whose name looks like a state file: it must be neither judged nor counted, and it
  // must still be there afterwards.
  TempWorld::MakeFolder(kazaa + "/ORDNER.DAT");
}

// In the order of the file names, not in the order MixedFolder makes them. ORDNER.DAT and
// LIESMICH.TXT have no line, so the summary counts add up to six.
const std::vector<std::string> kMixedLines = {
    "PFAD:   ALT.DAT (D:\\KAZAA\\) - ALT.MP3", "PFAD:   ARCHIV.DAT (E:\\ALT\\MU) - SIK\\A.MP3",
    "DEFEKT: KAPUTT.DAT - KAPUTT.AVI",         "NOFILE: LEER.DAT",
    "OK:     LIED.DAT - MUSIK\\LIED.MP3",      "OK:     mein film.dat - Mein Film.avi",
};
// The scan folder comes first, then the foreign prefixes in the order their files were judged. The
// prefix of the defective file is not listed.
const std::vector<std::string> kMixedPaths = {"E:\\KAZAA\\", "D:\\KAZAA\\", "E:\\ALT\\MU"};

void OnlyText(TempWorld& world) {
  TempWorld::WriteFile(world.DriveE() + "/KAZAA/LIESMICH.TXT", "kein Zustand");
}

// Twenty-five files, each with a prefix of its own, on D: and F: in turn.
constexpr int kManyPrefixes = 25;

// Even numbers give D: and odd ones F:, so the repair has to provide two drives and switch between
// them from one entry to the next.
std::string ManyDrive(int i) {
  return i % 2 ? "F:" : "D:";
}
// The number is padded to two digits for two reasons: the files then sort by number, and D:\F00\X.
// is 9 characters long like E:\KAZAA\. With a number of three digits the expected cut after "X."
// would no longer hold.
std::string ManyFolder(int i) {
  // Appended, not "F" + a temporary string: that draws a false -Wrestrict
  // from GCC 12 at -O2.
  std::string name = i < 10 ? "F0" : "F";
  name += std::to_string(i);
  return name;
}

// For i = 3 this makes F03.DAT with the stored path F:\F03\X.MP3, which yields the prefix
// F:\F03\X. and the rest MP3.
void ManyPrefixes(TempWorld& world) {
  for (int i = 0; i < kManyPrefixes; ++i)
    MakeStateFile(world.DriveE() + "/KAZAA/" + ManyFolder(i) + ".DAT",
                  ManyDrive(i) + "\\" + ManyFolder(i) + "\\X.MP3");
}

// The verdict lines that belong to ManyPrefixes. Both build their names from ManyDrive and
// ManyFolder, so a change there reaches the files and the expectations together.
std::vector<std::string> ManyPrefixLines() {
  std::vector<std::string> lines;
  for (int i = 0; i < kManyPrefixes; ++i)
    lines.push_back("PFAD:   " + ManyFolder(i) + ".DAT (" + ManyDrive(i) + "\\" + ManyFolder(i) +
                    "\\X.) - MP3");
  return lines;
}

// One entry more than there are files, 26 in all, since the scan folder leads the list.
std::vector<std::string> ManyPrefixEntries() {
  std::vector<std::string> entries = {"E:\\KAZAA\\"};
  for (int i = 0; i < kManyPrefixes; ++i)
    entries.push_back(ManyDrive(i) + "\\" + ManyFolder(i) + "\\X.");
  return entries;
}

// Every entry's folder is made on E:.
std::vector<std::string> ManyPrefixFolders() {
  // The two drive links come first. The X. at the end of a prefix is a cut-off name and gives no
  // folder, so F:\F03\X. is expected as drive_e/F03.
  std::vector<std::string> made = {"prefix/dosdevices/d:", "prefix/dosdevices/f:"};
  for (int i = 0; i < kManyPrefixes; ++i) made.push_back("drive_e/" + ManyFolder(i));
  return made;
}

// The plainest case, one file whose prefix is the scan folder itself; it leaves the scenario to
// vary the start directory alone.
void OneSong(TempWorld& world) {
  MakeStateFile(world.DriveE() + "/KAZAA/LIED.DAT", "E:\\KAZAA\\LIED.MP3");
}

// Kazaa's own download folder, whose name holds blanks.
const std::string kSharedFolder = "drive_c/Programme/KaZaA/My Shared Folder";
void SharedFolder(TempWorld& world) {
  const std::string folder = world.root() + "/" + kSharedFolder;
  // The stored path keeps the mixed case of the host folder while the run reports its scan folder
  // in capitals, so this file is OK only if letter case is ignored.
  MakeStateFile(folder + "/Lied eins.dat", "C:\\Programme\\KaZaA\\My Shared Folder\\Lied eins.mp3");
  // The stored path has 17 characters and the scan folder 36, so the prefix takes up the whole
  // path and nothing is left to show after the dash.
  MakeStateFile(folder + "/KAPUTT.DAT", "\\\\NAS\\musik\\x.avi");
}
// The form in which the run reports the folder: in capitals and with a backslash at the end,
// though the argument has neither.
const std::string kSharedScanFolder = "C:\\PROGRAMME\\KAZAA\\MY SHARED FOLDER\\";
// The first line ends in "- " with nothing behind it, because the stored path is shorter than the
// scan folder.
const std::vector<std::string> kSharedLines = {"DEFEKT: KAPUTT.DAT - ",
                                               "OK:     Lied eins.dat - Lied eins.mp3"};

// The root of C: as the scan folder.
void RootFiles(TempWorld& world) {
  MakeStateFile(world.DriveC() + "/WURZEL.DAT", "\\KAZAA\\LIED.MP3");
  // Here the one character of the prefix is the K, so the file is defective and its line shows the
  // rest, APUTT.AVI.
  MakeStateFile(world.DriveC() + "/KAPUTT.DAT", "KAPUTT.AVI");
  TempWorld::WriteFile(world.DriveC() + "/LEER.DAT", "");
  // Lies one folder below the root: it has no line in the expected output and must still exist,
  // which shows that the check does not go down into folders.
  MakeStateFile(world.DriveC() + "/START/DRIN.DAT", "\\START\\NICHT.MP3");
}

// A scan folder on the start drive, so that the start directory must be
// entered again by name.
void SongOnC(TempWorld& world) {
  // The song would be OK if the check got that far. The run is expected to end with error 76
  // first, and the song must be left as it is.
  MakeStateFile(world.DriveC() + "/KAZAA/LIED.DAT", "C:\\KAZAA\\LIED.MP3");
}

// An entry that climbs above the root of its drive.
void ClimbingPrefix(TempWorld& world) {
  MakeStateFile(world.DriveE() + "/KAZAA/DOWNLOAD/HOCH.DAT", "E:\\..\\..\\..\\ETC\\PASSWD");
  // The same climb on a drive that the repair has to provide; its TMP is expected below drive_e
  // too, and not in the world's root or above it.
  MakeStateFile(world.DriveE() + "/KAZAA/DOWNLOAD/WEG.DAT", "D:\\..\\..\\..\\TMP\\WEG");
}

// One whole run: what lies on the drives beforehand, how the program is called, and what must be
// found afterwards. RunTest works through the fields without knowing the case.
struct Scenario {
  std::string name;
  void (*lay_out)(TempWorld&);
  // One element is one word of the command line. The scenarios with blanks depend on that: a path
  // in one element is a folder, the same path in three elements is refused.
  std::vector<std::string> arguments;
  std::string start;  // the start directory, a host folder below drive C:
  // Not 0 for every run that writes a full summary: a missing scan folder still gives the path
  // list and the log, but ends with 100.
  int status;
  std::string screen;             // after the banner
  std::vector<std::string> log;   // after the header line; empty: no log
  // Must exist after the run, whether the repair made it or it was there before and had to be
  // spared.
  std::vector<std::string> made;  // host paths, below the world's root
  // Must not exist after the run. This covers deleted files, the work file datwacht.dum, and
  // folders that a wrong repair would have made.
  std::vector<std::string> gone;
  const char* not_under_wine = nullptr;  // why the scenario cannot hold on Windows
};

void PrintTo(const Scenario& scenario, std::ostream* os) {
  *os << scenario.name;
}

class RunTest : public testing::TestWithParam<Scenario> {};

// Compares screen and log in full and not by search, so an extra, missing or reordered line fails
// the scenario.
TEST_P(RunTest, ChecksTheFolder) {
  const Scenario& s = GetParam();
  if (s.not_under_wine) SKIP_UNDER_WINE(s.not_under_wine);
  TempWorld world;
  s.lay_out(world);
  std::string start = world.DriveC() + "/" + s.start;
  TempWorld::MakeFolder(start);

  ProgramRun run = RunProgram(s.arguments, start);

  EXPECT_EQ(run.status, s.status);
  EXPECT_EQ(MaskAddress(run.output), kBanner + s.screen);
  // An empty list demands that no log was created at all, which is what runs that end before the
  // check must keep to. A log with nothing judged still has its blank line and summary.
  if (s.log.empty()) {
    EXPECT_FALSE(TempWorld::Exists(start + "/datwacht.log"));
  } else {
    EXPECT_EQ(LogBody(start + "/datwacht.log"), Lines(s.log));
  }
  for (const std::string& path : s.made) {
    // A drive the Windows build's repair makes lives in the system, not as
    // a link in the prefix.
    if (UnderWine() && path.starts_with("prefix/dosdevices/")) continue;
    EXPECT_TRUE(TempWorld::Exists(world.root() + "/" + path)) << path;
  }
  for (const std::string& path : s.gone)
    EXPECT_FALSE(TempWorld::Exists(world.root() + "/" + path)) << path;
}

const std::string kMixedArgument = "E:\\KAZAA";

// The generator at the end uses the scenario's name as the name of the test, so names must be
// unique and made of letters, digits and underscores. Texts shared by screen and log come from the
// same lists, while the two summaries have helpers of their own.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, RunTest,
    testing::Values(
        Scenario{
            "MixedFolderWithRepair",
            MixedFolder,
            {kMixedArgument},
            "START",
            0,
            kDeletes +
                Lines(Join({{"Verzeichnispfad: E:\\KAZAA\\"},
                            kMixedLines,
                            PathList(kMixedPaths),
                            ScreenSummary({.defective = 1, .other = 2, .ok = 2, .no_file = 1})})),
            Join({{""},
                  kMixedLines,
                  LogSummary({.defective = 1, .other = 2, .ok = 2, .no_file = 1})}),
            {"drive_e/ALT", "drive_e/KAZAA/LIED.DAT", "drive_e/KAZAA/LEER.DAT",
             "drive_e/KAZAA/ORDNER.DAT", "prefix/dosdevices/d:"},
            {"drive_e/KAZAA/KAPUTT.DAT", "drive_c/START/datwacht.dum", "drive_c/START/DATWACHT.DUM",
             "drive_e/MUSIK", "prefix/dosdevices/f:"}},
        Scenario{
            "NoKillKeepsTheDefectiveFile",
            MixedFolder,
            {kMixedArgument, "/NoKill"},
            "START",
            0,
            kKeeps +
                Lines(Join({{"Verzeichnispfad: E:\\KAZAA\\"},
                            kMixedLines,
                            PathList(kMixedPaths),
                            ScreenSummary({.defective = 1, .other = 2, .ok = 2, .no_file = 1})})),
            Join({{""},
                  kMixedLines,
                  LogSummary({.defective = 1, .other = 2, .ok = 2, .no_file = 1})}),
            {"drive_e/KAZAA/KAPUTT.DAT", "drive_e/ALT", "prefix/dosdevices/d:"},
            {"drive_c/START/datwacht.dum"}},
        Scenario{"NoStateFiles",
                 OnlyText,
                 {"e:\\kazaa\\"},
                 "START",
                 0,
                 kDeletes + Lines(Join({{"Verzeichnispfad: E:\\KAZAA\\"},
                                        PathList({"E:\\KAZAA\\"}),
                                        ScreenSummary({})})),
                 Join({{""}, LogSummary({})}),
                 {"drive_e/KAZAA/LIESMICH.TXT"},
                 {"drive_c/START/datwacht.dum"}},
        Scenario{"ScanFolderMissing",
                 OnlyText,
                 {"E:\\NIRGENDS"},
                 "START",
                 100,
                 kDeletes + Lines(Join({{"Verzeichnispfad: E:\\NIRGENDS\\"},
                                        PathList({"E:\\NIRGENDS\\"}),
                                        ScreenSummary({})})),
                 Join({{""}, LogSummary({})}),
                 {},
                 {"drive_e/NIRGENDS", "drive_c/START/datwacht.dum"}},
        Scenario{"ManyForeignPrefixes",
                 ManyPrefixes,
                 {"E:\\KAZAA", "/nokill"},
                 "START",
                 0,
                 kKeeps + Lines(Join({{"Verzeichnispfad: E:\\KAZAA\\"},
                                      ManyPrefixLines(),
                                      PathList(ManyPrefixEntries()),
                                      ScreenSummary({.other = kManyPrefixes})})),
                 Join({{""}, ManyPrefixLines(), LogSummary({.other = kManyPrefixes})}),
                 ManyPrefixFolders(),
                 {"drive_c/START/datwacht.dum"}},
        Scenario{
            "StartDirectoryWithABlank",
            OneSong,
            {"E:\\KAZAA"},
            "EIGENE DATEIEN",
            0,
            kDeletes + Lines(Join({{"Verzeichnispfad: E:\\KAZAA\\", "OK:     LIED.DAT - LIED.MP3"},
                                   PathList({"E:\\KAZAA\\"}),
                                   ScreenSummary({.ok = 1})})),
            Join({{"", "OK:     LIED.DAT - LIED.MP3"}, LogSummary({.ok = 1})}),
            {},
            {"drive_c/EIGENE DATEIEN/datwacht.dum", "drive_c/START/datwacht.log"}},
        // One word that holds blanks, or the same in double quotes, is one
        // folder: its files are OK.
        Scenario{"FolderWithBlanksAsOneWord",
                 SharedFolder,
                 {"C:\\Programme\\KaZaA\\My Shared Folder"},
                 "START",
                 0,
                 kDeletes + Lines(Join({{"Verzeichnispfad: " + kSharedScanFolder},
                                        kSharedLines,
                                        PathList({kSharedScanFolder}),
                                        ScreenSummary({.defective = 1, .ok = 1})})),
                 Join({{""}, kSharedLines, LogSummary({.defective = 1, .ok = 1})}),
                 {kSharedFolder + "/Lied eins.dat"},
                 {kSharedFolder + "/KAPUTT.DAT", "drive_c/START/datwacht.dum"}},
        Scenario{"FolderWithBlanksInQuotes",
                 SharedFolder,
                 {"\"C:\\Programme\\KaZaA\\My Shared Folder\"", "/nokill"},
                 "START",
                 0,
                 kKeeps + Lines(Join({{"Verzeichnispfad: " + kSharedScanFolder},
                                      kSharedLines,
                                      PathList({kSharedScanFolder}),
                                      ScreenSummary({.defective = 1, .ok = 1})})),
                 Join({{""}, kSharedLines, LogSummary({.defective = 1, .ok = 1})}),
                 {kSharedFolder + "/Lied eins.dat", kSharedFolder + "/KAPUTT.DAT"},
                 {"drive_c/START/datwacht.dum"}},
        Scenario{"FolderWithBlanksUnquoted",
                 SharedFolder,
                 {"C:\\Programme\\KaZaA\\My", "Shared", "Folder"},
                 "START",
                 1,
                 kDeletes + Lines({"Kommando-Parameter SHARED FOLDER nicht bekannt.",
                                   "Syntax: DATWACHT Part:\\Ordner [/nokill]"}),
                 {},
                 {kSharedFolder + "/Lied eins.dat", kSharedFolder + "/KAPUTT.DAT"},
                 {"drive_c/START/datwacht.dum"}},
        Scenario{
            "RootOfTheCurrentDrive",
            RootFiles,
            {"\\"},
            "START",
            0,
            kDeletes + Lines(Join({{"Verzeichnispfad: \\", "DEFEKT: KAPUTT.DAT - APUTT.AVI",
                                    "NOFILE: LEER.DAT", "OK:     WURZEL.DAT - KAZAA\\LIED.MP3"},
                                   PathList({"\\"}),
                                   ScreenSummary({.defective = 1, .ok = 1, .no_file = 1})})),
            Join({{"", "DEFEKT: KAPUTT.DAT - APUTT.AVI", "NOFILE: LEER.DAT",
                   "OK:     WURZEL.DAT - KAZAA\\LIED.MP3"},
                  LogSummary({.defective = 1, .ok = 1, .no_file = 1})}),
            {"drive_c/LEER.DAT", "drive_c/WURZEL.DAT", "drive_c/START/DRIN.DAT"},
            {"drive_c/KAPUTT.DAT", "drive_c/START/datwacht.dum"}},
        Scenario{
            "NoArgumentChecksTheRoot",
            RootFiles,
            {},
            "START",
            0,
            kDeletes + Lines(Join({{"Verzeichnispfad: \\", "DEFEKT: KAPUTT.DAT - APUTT.AVI",
                                    "NOFILE: LEER.DAT", "OK:     WURZEL.DAT - KAZAA\\LIED.MP3"},
                                   PathList({"\\"}),
                                   ScreenSummary({.defective = 1, .ok = 1, .no_file = 1})})),
            Join({{"", "DEFEKT: KAPUTT.DAT - APUTT.AVI", "NOFILE: LEER.DAT",
                   "OK:     WURZEL.DAT - KAZAA\\LIED.MP3"},
                  LogSummary({.defective = 1, .ok = 1, .no_file = 1})}),
            {"drive_c/LEER.DAT"},
            {"drive_c/KAPUTT.DAT"}},
        // "cd" would miss a name that ends in a blank on the way back: the run
        // ends before it changes anything.
        Scenario{"StartDirectoryNotEnteredAgain",
                 SongOnC,
                 {"C:\\KAZAA"},
                 "X ",
                 76,
                 kDeletes + Lines({"Verzeichnispfad: C:\\KAZAA\\"}) + Report("Pfad nicht gefunden"),
                 {},
                 {"drive_c/KAZAA/LIED.DAT"},
                 {"drive_c/X /datwacht.dum", "drive_c/X /datwacht.log"},
                 "a folder name ending in a blank is Linux-only"},
        // The interpreter keeps every path on its drive.
        Scenario{
            "PrefixClimbingAboveTheRoot",
            ClimbingPrefix,
            {"E:\\KAZAA\\DOWNLOAD"},
            "START",
            0,
            kDeletes + Lines(Join({{"Verzeichnispfad: E:\\KAZAA\\DOWNLOAD\\",
                                    "PFAD:   HOCH.DAT (E:\\..\\..\\..\\ETC\\PA) - SSWD",
                                    "PFAD:   WEG.DAT (D:\\..\\..\\..\\TMP\\WE) - G"},
                                   PathList({"E:\\KAZAA\\DOWNLOAD\\", "E:\\..\\..\\..\\ETC\\PA",
                                             "D:\\..\\..\\..\\TMP\\WE"}),
                                   ScreenSummary({.other = 2})})),
            Join({{"", "PFAD:   HOCH.DAT (E:\\..\\..\\..\\ETC\\PA) - SSWD",
                   "PFAD:   WEG.DAT (D:\\..\\..\\..\\TMP\\WE) - G"},
                  LogSummary({.other = 2})}),
            {"drive_e/ETC", "drive_e/TMP", "prefix/dosdevices/d:"},
            {"ETC", "TMP", "../ETC", "../TMP", "prefix/ETC", "drive_c/ETC", "drive_e/PA"}}),
    [](const testing::TestParamInfo<Scenario>& info) { return info.param.name; });

// The listing holds two gates before B.DAT: once the run has got past the
// first, it cannot get past the second before this test lets it, and B.DAT
// goes in between. The gates are empty files.
TEST(RunTest, AFileRemovedBetweenTheListingAndItsCheckIsJudgedEmpty) {
  SKIP_UNDER_WINE(
      "Wine opens a file to look at its status, so the gate on its first open stops the run "
      "elsewhere");
  TempWorld world;
  std::string kazaa = world.DriveE() + "/KAZAA";
  TempWorld::MakeFolder(kazaa);
  OpenGate first(kazaa + "/A1.DAT");
  OpenGate second(kazaa + "/A2.DAT");
  if (!first.Available() || !second.Available()) GTEST_SKIP() << "no open gate without root";
  MakeStateFile(kazaa + "/B.DAT", "E:\\KAZAA\\B.MP3");

  RunningProgram running = StartProgram({"E:\\KAZAA"}, world.DriveC() + "/START");
  bool passed_first = first.Pass();
  // The run is past A1.DAT and cannot be further than the open of A2.DAT, so B.DAT is already
  // listed but not yet looked at. Removing it earlier could keep it out of the listing.
  if (passed_first) fs::remove(kazaa + "/B.DAT");
  // Waits at the second gate only if the first was passed; otherwise the run is not where the test
  // expects it.
  bool passed_second = passed_first && second.Pass();
  // Both gates are let go before the wait for the end and before the assertion, so that a run
  // still held at one of them can finish even when a pass has failed.
  first.Release();
  second.Release();
  ProgramRun run = FinishProgram(running);

  ASSERT_TRUE(passed_first && passed_second) << run.output;
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, kBanner + kDeletes +
                            Lines(Join({{"Verzeichnispfad: E:\\KAZAA\\", "NOFILE: A1.DAT",
                                         "NOFILE: A2.DAT", "NOFILE: B.DAT"},
                                        PathList({"E:\\KAZAA\\"}),
                                        ScreenSummary({.no_file = 3})})));
  // Not created where it was looked for, nor anywhere else.
  EXPECT_FALSE(TempWorld::Exists(kazaa + "/B.DAT"));
  EXPECT_FALSE(TempWorld::Exists(world.DriveC() + "/START/B.DAT"));
  EXPECT_FALSE(TempWorld::Exists(world.DriveC() + "/START/datwacht.dum"));
}

}  // namespace
