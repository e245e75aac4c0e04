/*
 * Runs state files with prepared trailers through the verdict and its actions in a temporary DOS
 * world. Tests place files under their host path and pass them to the fixture's Check, which opens
 * each one, reads its trailer, judges it and carries the verdict out on run_. They then compare
 * the captured screen, the counts, the path list and what is left on disk. Log() closes the log
 * file before reading it, so it may be called only after the last step that logs.
 */
#include "app/verdict_actions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "verdict_actions_test.h"

namespace app {

namespace {

using namespace std::string_literals;

struct VerdictCase {
  // Becomes the suffix of the test's name, so it must be unique in the suite and hold only
  // letters, digits and underscores.
  const char* name;
  common::Text stored_path;
  common::Verdict verdict;
  common::Text line;
  common::Text new_entry = "";  // what the path list gains
  // Its length sets where the stored path is cut: nine characters for the default, so
  // D:\Download\Lied.mp3 splits into D:\Downlo and ad\Lied.mp3.
  common::Text scan_folder = "E:\\KAZAA\\";
  bool signature = true;
};

// GoogleTest finds this by argument-dependent lookup and names the case in a failure instead of
// dumping the struct's bytes.
void PrintTo(const VerdictCase& c, std::ostream* out) {
  *out << c.name;
}

// WithParamInterface only adds the parameter; TestWithParam would bring in a second testing::Test
// base beside the one ClassifyTest already has.
class VerdictTest : public ClassifyTest, public testing::WithParamInterface<VerdictCase> {};

TEST_P(VerdictTest, ShowsLogsCountsAndDeletesOnlyTheDefective) {
  const VerdictCase& c = GetParam();
  // Replaces the folder seeded by SetUp, so the path list again holds one entry before the check.
  SetScanFolder(c.scan_folder);
  common::Text bytes = StateFile(c.stored_path);
  // The signature is ten bytes long, so this turns its K into a lower-case k and leaves the rest
  // of the trailer whole.
  if (!c.signature) bytes[bytes.size() - 10] = 'k';
  TempWorld::WriteFile(Host("A.DAT"), bytes);

  Check("A.DAT", "Mein Lied.dat");

  EXPECT_EQ(Screen(), c.line + "\r\n");
  EXPECT_EQ(Log(), kHeader + c.line + "\r\n");
  // The comparisons give 1 or 0, so the four lines together demand that the expected count rose by
  // one and the others stayed at zero.
  EXPECT_EQ(run_.Counts[common::Verdict::kOk], c.verdict == common::Verdict::kOk);
  EXPECT_EQ(run_.Counts[common::Verdict::kDefective], c.verdict == common::Verdict::kDefective);
  EXPECT_EQ(run_.Counts[common::Verdict::kOtherPath], c.verdict == common::Verdict::kOtherPath);
  EXPECT_EQ(run_.Counts[common::Verdict::kNoFile], c.verdict == common::Verdict::kNoFile);
  // DeleteMode is on by default, so a defective file must be gone and the others must still be
  // there.
  EXPECT_EQ(TempWorld::Exists(Host("A.DAT")), c.verdict != common::Verdict::kDefective);
  if (c.new_entry.empty()) {
    EXPECT_EQ(run_.Paths.PathCount(), 1);
  } else {
    EXPECT_EQ(run_.Paths.PathCount(), 2);
    EXPECT_EQ(run_.Paths[2], c.new_entry);
  }
}

INSTANTIATE_TEST_SUITE_P(
    StoredPaths, VerdictTest,
    testing::Values(
        VerdictCase{"Inside", "E:\\KAZAA\\Lied.mp3", common::Verdict::kOk,
                    "OK:     Mein Lied.dat - Lied.mp3"},
        VerdictCase{"InsideOtherCase", "e:\\kazaa\\Lied.mp3", common::Verdict::kOk,
                    "OK:     Mein Lied.dat - Lied.mp3"},
        VerdictCase{"TheFolderItself", "E:\\KAZAA\\", common::Verdict::kOk,
                    "OK:     Mein Lied.dat - "},
        // One character short: the prefix ends with the path.
        VerdictCase{"FolderWithoutBackslash", "E:\\KAZAA", common::Verdict::kOtherPath,
                    "PFAD:   Mein Lied.dat (E:\\KAZAA) - ", "E:\\KAZAA"},
        VerdictCase{"OtherFolder", "D:\\Download\\Lied.mp3", common::Verdict::kOtherPath,
                    "PFAD:   Mein Lied.dat (D:\\Downlo) - ad\\Lied.mp3", "D:\\DOWNLO"},
        VerdictCase{"NetworkPath", "\\\\server\\share\\a.mp3", common::Verdict::kDefective,
                    "DEFEKT: Mein Lied.dat - share\\a.mp3"},
        VerdictCase{"NoBackslashAfterColon", "E:KAZAA\\a.mp3", common::Verdict::kDefective,
                    "DEFEKT: Mein Lied.dat - .mp3"},
        VerdictCase{"DriveOnly", "C:", common::Verdict::kDefective, "DEFEKT: Mein Lied.dat - "},
        VerdictCase{"Empty", "\0:"s, common::Verdict::kDefective, "DEFEKT: Mein Lied.dat - "},
        // Only a-z are upper-cased: the umlauts are compared as they are.
        VerdictCase{"UmlautInOtherCase", common::Text("e:\\müll\\a.mp3"_cp850),
                    common::Verdict::kOtherPath,
                    common::Text("PFAD:   Mein Lied.dat (e:\\müll\\) - a.mp3"_cp850),
                    common::Text("E:\\MüLL\\"_cp850), common::Text("E:\\MÜLL\\"_cp850)},
        VerdictCase{"UmlautInSameCase", common::Text("e:\\mÜll\\a.mp3"_cp850), common::Verdict::kOk,
                    "OK:     Mein Lied.dat - a.mp3", "", common::Text("E:\\MÜLL\\"_cp850)},
        VerdictCase{"NoSignature", "E:\\OTHER\\", common::Verdict::kNoFile, "NOFILE: Mein Lied.dat",
                    "", "E:\\KAZAA\\", false}),
    [](const testing::TestParamInfo<VerdictCase>& info) { return std::string(info.param.name); });

// Files whose trailer has the signature but no marker in reach: the path
// is read from the window's eighth byte. Only a verdict of Defective turns
// into NoFile; the file is never deleted.
struct NoMarkerCase {
  const char* name;
  // The whole file, not just a stored path; the s suffix in the cases keeps the zero byte between
  // path and signature.
  common::Text bytes;
  common::Text line;
  common::Verdict verdict;
};

void PrintTo(const NoMarkerCase& c, std::ostream* out) {
  *out << c.name;
}

class NoMarkerTest : public ClassifyTest, public testing::WithParamInterface<NoMarkerCase> {};

TEST_P(NoMarkerTest, NeverDeletesTheFile) {
  const NoMarkerCase& c = GetParam();
  TempWorld::WriteFile(Host("A.DAT"), c.bytes);

  Check("A.DAT", "Mein Lied.dat");

  EXPECT_EQ(Screen(), c.line + "\r\n");
  EXPECT_EQ(Log(), kHeader + c.line + "\r\n");
  EXPECT_EQ(run_.Counts[common::Verdict::kOk], c.verdict == common::Verdict::kOk);
  // Deletion is switched on here, so a Defective verdict would cost the file.
  EXPECT_EQ(run_.Counts[common::Verdict::kDefective], 0);
  EXPECT_EQ(run_.Counts[common::Verdict::kOtherPath], c.verdict == common::Verdict::kOtherPath);
  EXPECT_EQ(run_.Counts[common::Verdict::kNoFile], c.verdict == common::Verdict::kNoFile);
  EXPECT_EQ(TempWorld::ReadFile(Host("A.DAT")), c.bytes);
}

// LongStoredPath is 15 + 290 + 4 = 309 characters long, which alone pushes the marker out of the
// 301 bytes. In the last two cases seven digits put the path at the eighth byte, and the
// nine-character cut still applies: D:\OLD\A.MP3 gives D:\OLD\A. and MP3.
INSTANTIATE_TEST_SUITE_P(
    Trailers, NoMarkerTest,
    testing::Values(
        NoMarkerCase{"KazaAlone", "KAZA", "NOFILE: Mein Lied.dat", common::Verdict::kNoFile},
        NoMarkerCase{"SmallFileBeginningWithKaza", "KAZA\x01\x02\x03\x04\x05\x06",
                     "NOFILE: Mein Lied.dat", common::Verdict::kNoFile},
        // A well-formed trailer whose marker lies before the last 301 bytes.
        NoMarkerCase{"LongStoredPath",
                     StateFile("E:\\KAZAA\\MUSIK\\" + std::string(290, 'B') + ".mp3"),
                     "NOFILE: Mein Lied.dat", common::Verdict::kNoFile},
        NoMarkerCase{"ReadsAsInside", "1234567E:\\KAZAA\\A.MP3\0"s + kSignature,
                     "OK:     Mein Lied.dat - A.MP3", common::Verdict::kOk},
        NoMarkerCase{"ReadsAsOtherFolder", "1234567D:\\OLD\\A.MP3\0"s + kSignature,
                     "PFAD:   Mein Lied.dat (D:\\OLD\\A.) - MP3", common::Verdict::kOtherPath}),
    [](const testing::TestParamInfo<NoMarkerCase>& info) { return std::string(info.param.name); });

TEST_F(ClassifyTest, NoKillKeepsTheDefectiveFileButClosesIt) {
  run_.Settings.DeleteMode = false;
  TempWorld::WriteFile(Host("BAD.DAT"), StateFile("\\\\server\\a.mp3"));
  Check("BAD.DAT", "Kaputt.dat");
  EXPECT_EQ(Screen(), "DEFEKT: Kaputt.dat - a.mp3\r\n");
  EXPECT_EQ(run_.Counts[common::Verdict::kDefective], 1);
  EXPECT_TRUE(TempWorld::Exists(Host("BAD.DAT")));
  // Closed: nothing holds it open any more.
  const common::FileNumber bad = files::OpenRandom("BAD.DAT");
  // The deletion wants the identity of the file that was judged, so the file is opened once more
  // to get it and closed before it is deleted.
  const files::FileIdentity judged = files::IdentityOf(bad);
  files::CloseFile(bad);
  files::DeleteJudgedFile("BAD.DAT", judged);
  EXPECT_FALSE(TempWorld::Exists(Host("BAD.DAT")));
}

// The path list grows with every distinct foreign prefix, however many
// there are, in the order they were met.
TEST_F(ClassifyTest, AnyNumberOfForeignPrefixesFindTheirSlots) {
  std::string expected_screen;
  for (int k = 10; k < 35; ++k) {
    // Appended, not "P" + a temporary string: that draws a false -Wrestrict
    // from GCC 12 at -O2.
    common::Text name = "P";
    name += std::to_string(k);
    name += ".DAT";
    TempWorld::WriteFile(Host(name), StateFile("D:\\Kaz" + std::to_string(k) + "\\x.mp3"));
    Check(name, name);
    expected_screen += "PFAD:   " + name + " (D:\\Kaz" + std::to_string(k) + "\\) - x.mp3\r\n";
    // The same prefix in other letter case takes no slot.
    if (k == 20) {
      TempWorld::WriteFile(Host("AGAIN.DAT"), StateFile("d:\\kAZ15\\y.mp3"));
      Check("AGAIN.DAT", "AGAIN.DAT");
      expected_screen += "PFAD:   AGAIN.DAT (d:\\kAZ15\\) - y.mp3\r\n";
    }
  }

  EXPECT_EQ(Screen(), expected_screen);
  EXPECT_EQ(Log(), kHeader + expected_screen);
  // The two 26s differ in origin: 25 numbered files plus AGAIN.DAT here, the scan folder plus 25
  // prefixes in the list below.
  EXPECT_EQ(run_.Counts[common::Verdict::kOtherPath], 26);
  ASSERT_EQ(run_.Paths.PathCount(), 26);
  EXPECT_EQ(run_.Paths[1], "E:\\KAZAA\\");
  // Slot 2 holds the first prefix, KAZ10, and slot 26 the last, KAZ34, hence i + 8.
  for (int i = 2; i <= 26; ++i) EXPECT_EQ(run_.Paths[i], "D:\\KAZ" + std::to_string(i + 8) + "\\");
}

// A whole check of a folder with one file of each verdict, as the run does
// it: open, read the trailer, judge, close; then the path list and summary.
TEST_F(ClassifyTest, ChecksAFolderOfRealStateFiles) {
  // The folder in which Host places the files, again nine characters long: Lied vier.mp3 is
  // therefore shown as .mp3.
  SetScanFolder("C:\\START\\");
  // The 40000 bytes come from a fixed seed, so the file is far larger than the trailer and the
  // same in every run.
  const common::Text ok = StateFile("C:\\START\\Lied eins.mp3", 40000);
  const common::Text other = StateFile("D:\\Downloads\\Lied zwei.mp3", 40000);
  common::Text none = StateFile("C:\\START\\Lied drei.mp3", 40000);
  // The cut takes the end of the signature, so the verdict is NoFile although the stored path lies
  // in the scan folder.
  none.resize(none.size() - 3);  // cut off before its end
  TempWorld::WriteFile(Host("LIEDEI~1.DAT"), ok);
  TempWorld::WriteFile(Host("KAPUTT.DAT"), StateFile("Lied vier.mp3", 40000));
  TempWorld::WriteFile(Host("LIEDZW~1.DAT"), other);
  TempWorld::WriteFile(Host("LIEDDR~1.DAT"), none);

  Check("LIEDEI~1.DAT", "Lied eins.mp3.dat");
  Check("KAPUTT.DAT", "Kaputt.dat");
  Check("LIEDZW~1.DAT", "Lied zwei.mp3.dat");
  Check("LIEDDR~1.DAT", "Lied drei.mp3.dat");
  report::ShowPathList(run_.Paths);
  report::ReportSummary(run_.Counts, run_.LogFile);

  const std::string lines =
      "OK:     Lied eins.mp3.dat - Lied eins.mp3\r\n"
      "DEFEKT: Kaputt.dat - .mp3\r\n"
      "PFAD:   Lied zwei.mp3.dat (D:\\Downlo) - ads\\Lied zwei.mp3\r\n"
      "NOFILE: Lied drei.mp3.dat\r\n";
  const std::string counts =
      "Defekt: 1  Dateien.\r\n"
      "Pfad: 1  Dateien.\r\n"
      "OK: 1  Dateien.\r\n"
      "NoFile: 1  Dateien.\r\n";
  // The path list is expected on the screen alone, while the summary goes to both, with extra
  // blank lines in the log.
  EXPECT_EQ(Screen(), lines + "\r\nPfade:\r\nC:\\START\\\r\nD:\\DOWNLO\r\n" +
                          "\r\nZusammenfassung:\r\n" + counts + "Zusammen 4  Dateien.\r\n");
  EXPECT_EQ(Log(), kHeader + lines + "\r\nZusammenfassung:\r\n\r\n" + counts +
                       "\r\nZusammen 4  Dateien.\r\n");
  EXPECT_EQ(TempWorld::ReadFile(Host("LIEDEI~1.DAT")), ok);
  EXPECT_FALSE(TempWorld::Exists(Host("KAPUTT.DAT")));
  EXPECT_EQ(TempWorld::ReadFile(Host("LIEDZW~1.DAT")), other);
  EXPECT_EQ(TempWorld::ReadFile(Host("LIEDDR~1.DAT")), none);
  // As every run ends: what the deletions kept for the folder goes too.
  files::CloseAllFiles();
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(world_.DriveC() + "/START"))
    left.insert(entry.path().filename().string());
  // A file left behind by the deletion would show up as a fifth name.
  EXPECT_EQ(left.size(), 4u);  // the three kept and the log
}

}  // namespace

}  // namespace app
