// A download folder that strangers filled: stored paths that climb out of
// their drive, terminal escapes and other control bytes, zero bytes, long
// names, redirection and quoting characters, a link to a file outside the
// drives. Whatever they hold, the run writes every line with its control
// bytes as "?" (in the log and redirected), shows no control byte raw on a
// terminal, deletes no file it read no path from and touches nothing
// outside the drives.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "support/guarded_world.h"
#include "support/host_snapshot.h"
#include "support/run_program.h"
#include "support/run_texts.h"
#include "support/temp_world.h"
#include "support/terminal_run.h"
#include "support/trailer_bytes.h"
#include "support/wine_mode.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// A file of some data and a trailer that stores `path`.
std::string StateBytes(const std::string& path, const std::string& data = "some data ") {
  return data + TrailerBytes(path, kTestLayout);
}

struct HostileFile {
  std::string host_name;
  std::string bytes;
  std::string line;  // the verdict line as the log and a redirected screen get it
  bool defective;
  // False: Wine cannot show it to a Windows program as it is (a name
  // Windows cannot have; a link, which Wine 8 shows as its target and
  // deletes the target for).
  bool seen_by_wine = true;
};

// In the order in which "dir" lists them: by name, a-z taken as A-Z.
const std::vector<HostileFile> kFiles = {
    // Bytes that are no UTF-8 show as "?", in the listing as in the line.
    {"\xFF\xFE.dat", StateBytes("E:\\KAZAA\\BAD.MP3"), "OK:     ??.dat - BAD.MP3", false},
    // Redirection and quoting characters in a name; deleted by its alias.
    {"a<b>c|d\"e%f&g.dat", StateBytes("XX"), "DEFEKT: a<b>c|d\"e%f&g.dat - ", true, false},
    // An escape sequence and a line feed in a host name.
    {"evil\x1b[2J\nname.dat", StateBytes("E:\\KAZAA\\EVIL.MP3"),
     "OK:     evil?[2J?name.dat - EVIL.MP3", false, false},
    // Stored paths that climb above the root of their drive.
    {"H01.DAT", StateBytes("E:\\..\\..\\..\\TMP\\X.MP3"),
     "PFAD:   H01.DAT (E:\\..\\..\\) - ..\\TMP\\X.MP3", false},
    {"H02.DAT", StateBytes("D:\\..\\..\\..\\ETC\\PASSWD"),
     "PFAD:   H02.DAT (D:\\..\\..\\) - ..\\ETC\\PASSWD", false},
    // Terminal escapes and a bell in a stored path.
    {"H03.DAT", StateBytes("E:\\KAZAA\\\x1b[2J\x1b]0;owned\x07.MP3"),
     "OK:     H03.DAT - ?[2J?]0;owned?.MP3", false},
    // An escape in a folder of a foreign prefix: no folder is made for it.
    {"H04.DAT", StateBytes("F:\\\x1bX\\ZZZZ\\Y"), "PFAD:   H04.DAT (F:\\?X\\ZZZ) - Z\\Y", false},
    // A stored path shorter than the scan folder: the prefix ends with it.
    {"H05.DAT", StateBytes("G:\\AB"), "PFAD:   H05.DAT (G:\\AB) - ", false},
    // A path too long for the trailer's last 300 bytes: its marker lies
    // outside them, so no path is known and the file stays.
    {"H06.DAT", StateBytes("E:\\KAZAA\\" + std::string(280, 'A')), "NOFILE: H06.DAT", false},
    // Redirection characters and quotes, "%" and "&" in foreign prefixes.
    {"H07.DAT", StateBytes("I:\\A>B|C\\D"), "PFAD:   H07.DAT (I:\\A>B|C\\) - D", false},
    {"H08.DAT", StateBytes("J:\\\"%P%&\\X"), "PFAD:   H08.DAT (J:\\\"%P%&\\) - X", false},
    // A line break in a stored path, and what looks like a line behind it.
    {"H09.DAT", StateBytes("E:\\KAZAA\\A\r\nDEFEKT: FAKE.DAT - X"),
     "OK:     H09.DAT - A??DEFEKT: FAKE.DAT - X", false},
    // A link to a defective file outside the drives leads nowhere on them,
    // as a device: neither the link nor the file goes.
    {"LINK.DAT", StateBytes("YY"), "NOFILE: LINK.DAT", false, false},
    // A name of 204 bytes.
    {std::string(200, 'L') + ".dat", StateBytes("E:\\KAZAA\\LONG.MP3"),
     "OK:     " + std::string(200, 'L') + ".dat - LONG.MP3", false},
    // Zero bytes everywhere, an empty stored path.
    {"Z00.DAT", StateBytes("\0\0\0"s, std::string(5000, '\0')), "DEFEKT: Z00.DAT - ", true},
};

// The files of the folder; under Wine those it shows as they are.
const std::vector<HostileFile>& Files() {
  static const std::vector<HostileFile> files = [] {
    std::vector<HostileFile> kept;
    for (const HostileFile& file : kFiles)
      if (file.seen_by_wine || !UnderWine()) kept.push_back(file);
    return kept;
  }();
  return files;
}

// The files of each verdict, by the start of their lines.
SummaryCounts VerdictCounts() {
  SummaryCounts counts;
  const std::pair<const char*, int*> verdicts[] = {{"DEFEKT: ", &counts.defective},
                                                   {"PFAD:   ", &counts.other},
                                                   {"OK:     ", &counts.ok},
                                                   {"NOFILE: ", &counts.no_file}};
  for (const HostileFile& file : Files())
    for (const auto& [start, count] : verdicts)
      if (file.line.starts_with(start)) ++*count;
  return counts;
}

// As the redirected screen shows them.
const std::vector<std::string> kPrefixes = {"E:\\KAZAA\\", "E:\\..\\..\\", "D:\\..\\..\\",
                                            "F:\\?X\\ZZZ", "G:\\AB",       "I:\\A>B|C\\",
                                            "J:\\\"%P%&\\"};

// Drive links made by the repair, each for the scan folder's drive.
const std::set<std::string> kLinks = {"d:", "f:", "g:", "i:", "j:"};

class HostileFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    TempWorld::WriteFile(Victim(), StateBytes("YY"));
    for (const HostileFile& file : Files())
      if (file.host_name != "LINK.DAT")
        TempWorld::WriteFile(Kazaa() + "/" + file.host_name, file.bytes);
    if (!UnderWine()) fs::create_symlink(Victim(), Kazaa() + "/LINK.DAT");
    guard_.Settle();
  }
  TempWorld& World() { return guard_.world(); }
  std::string Kazaa() { return World().DriveE() + "/KAZAA"; }
  std::string Start() { return World().DriveC() + "/START"; }
  std::string Victim() { return guard_.parent() + "/sentinel/victim.dat"; }

  // Nothing changed outside the drives but the drive links of the repair;
  // the file behind the link is as it was.
  void ExpectNothingOutsideTouched() {
    EXPECT_EQ(guard_.ChangesOutsideDrives(), std::vector<std::string>{});
    std::set<std::string> links;
    for (const auto& entry : fs::directory_iterator(World().Prefix() + "/dosdevices"))
      links.insert(entry.path().filename().string());
    // A drive the Windows build's repair makes lives in the system.
    if (!UnderWine()) {
      for (const std::string& link : kLinks) EXPECT_TRUE(links.count(link)) << link;
    }
    EXPECT_EQ(TempWorld::ReadFile(Victim()), StateBytes("YY"));
  }

  GuardedWorld guard_;
};

TEST_F(HostileFolderTest, EveryLineAsItStandsAndNothingOutsideTheDrives) {
  ProgramRun run = RunProgram({"E:\\KAZAA"}, Start());

  EXPECT_EQ(run.status, 0);
  std::vector<std::string> lines;
  for (const HostileFile& file : Files()) lines.push_back(file.line);
  const SummaryCounts counts = VerdictCounts();
  std::vector<std::string> shown = {"Verzeichnispfad: E:\\KAZAA\\"};
  shown.insert(shown.end(), lines.begin(), lines.end());
  shown.insert(shown.end(), {"", "Pfade:"});
  shown.insert(shown.end(), kPrefixes.begin(), kPrefixes.end());
  const std::vector<std::string> summary = ScreenSummary(counts);
  shown.insert(shown.end(), summary.begin(), summary.end());
  const size_t from = run.output.find("Verzeichnispfad:");
  ASSERT_NE(from, std::string::npos) << run.output;
  EXPECT_EQ(run.output.substr(from), Lines(shown));
  // The log gets the same lines, and no others.
  EXPECT_EQ(LogBody(Start() + "/datwacht.log"), "\r\n" + Lines(lines) + Lines(LogSummary(counts)));

  // The defective files are gone, all others are as they were; the repair
  // made no folder.
  for (const HostileFile& file : Files()) {
    const std::string path = Kazaa() + "/" + file.host_name;
    EXPECT_EQ(TempWorld::Exists(path), !file.defective) << file.line;
    if (!file.defective) {
      EXPECT_EQ(TempWorld::ReadFile(path), file.bytes) << file.line;
    }
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(World().DriveE()), fs::directory_iterator()), 1);
  ExpectNothingOutsideTouched();
}

// A terminal is told nothing by the bytes of a line: a control byte shows
// as its glyph, and no escape sequence reaches the terminal.
TEST_F(HostileFolderTest, TerminalSeesNoControlByte) {
  SKIP_UNDER_WINE("a pseudo-terminal, which Wine's console fills with its own escapes");
  SKIP_WITHOUT_TERMINAL();
  TerminalRun run = RunInTerminal({"E:\\KAZAA", "/nokill"}, Start());

  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.settings_kept);
  for (size_t i = 0; i < run.output.size(); ++i) {
    const unsigned char c = run.output[i];
    const bool line_end = c == '\r' || c == '\n';
    const bool c1 =
        c == 0xC2 && i + 1 < run.output.size() && (unsigned char)run.output[i + 1] < 0xA0;
    EXPECT_TRUE((c >= 32 || line_end) && c != 127 && !c1) << "byte " << i << ": " << int(c);
  }
  // Escape, bell, the zero byte and the line break as a DOS screen shows them.
  EXPECT_NE(run.output.find("OK:     H03.DAT - ←[2J←]0;owned•.MP3\r\n"), std::string::npos);
  EXPECT_NE(run.output.find("PFAD:   H05.DAT (G:\\AB) - \r\n"), std::string::npos);
  EXPECT_NE(run.output.find("OK:     H09.DAT - A♪◙DEFEKT: FAKE.DAT - X\r\n"), std::string::npos);
  for (const HostileFile& file : Files())
    EXPECT_TRUE(TempWorld::Exists(Kazaa() + "/" + file.host_name)) << file.line;
  ExpectNothingOutsideTouched();
}

// Start-up arguments that would break a command line out of its quotes or
// exceed its length: the run ends in its run-time error, or as for a folder
// that is not there.
struct HostileArgument {
  std::string name;
  std::string argument;
  int status;
};

void PrintTo(const HostileArgument& argument, std::ostream* os) {
  *os << argument.name;
}

class HostileArgumentTest : public HostileFolderTest,
                            public testing::WithParamInterface<HostileArgument> {};

TEST_P(HostileArgumentTest, EndsInItsErrorAndTouchesNothing) {
  HostSnapshot before = SnapshotTree(World().DriveE(), {}, true);

  ProgramRun run = RunProgram({GetParam().argument}, Start());

  EXPECT_EQ(run.status, GetParam().status) << run.output;
  EXPECT_TRUE(SnapshotChanges(before, SnapshotTree(World().DriveE(), {}, true)).empty());
  EXPECT_EQ(guard_.ChangesOutsideDrives(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, HostileArgumentTest,
    testing::Values(HostileArgument{"ThousandsOfBytes", "E:\\" + std::string(3000, 'A'), 5},
                    // A stray quote names no folder: no command line gets the rest.
                    HostileArgument{"QuoteAndRedirection", "E:\\KAZAA\">..\\..\\..\\TMP\\OUT|X&%",
                                    100}),
    [](const testing::TestParamInfo<HostileArgument>& info) { return info.param.name; });

}  // namespace
