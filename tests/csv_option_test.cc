// Whole runs with /csv:<file>: the record of each mode, row by row; a test
// run that makes it and nothing else; names that cannot be used; a
// stranger's entry at the name, which is replaced and never written
// through; and runs that end early, which leave the record as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "common/cp850.h"
#include "support/host_snapshot.h"
#include "support/link_target.h"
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

using Row = std::vector<std::string>;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
const Row kHeader = {
    "Startzeit",          "Ordner",   "Modus", "Langer Name", "Kurzer Name", "Ergebnis",
    "Gespeicherter Pfad", "Verbleib", "Größe", "Dateizeit",   "Befehl",      "Befund"};

// The rows of a record as RFC 4180 reads them, after its byte order mark;
// every row ends in CR LF.
std::vector<Row> ReadCsv(const std::string& path) {
  std::string text = TempWorld::ReadFile(path);
  EXPECT_TRUE(text.starts_with(kByteOrderMark)) << text.substr(0, 40);
  EXPECT_TRUE(text.ends_with("\r\n")) << text;
  text.erase(0, kByteOrderMark.size());
  std::vector<Row> rows;
  Row row;
  std::string field;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c != '"') {
        field += c;
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(std::move(field));
      field.clear();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      row.push_back(std::move(field));
      field.clear();
      rows.push_back(std::move(row));
      row.clear();
      ++i;
    } else {
      field += c;
    }
  }
  EXPECT_TRUE(row.empty() && field.empty() && !quoted) << "a row without its line end";
  return rows;
}

// A moment of the files' time, and how the record shows it in local time.
constexpr int kFileTime[] = {2003, 3, 9, 8, 7, 6};
const char* const kFileTimeShown = "2003-03-09 08:07:06";

void SetFileTime(const std::string& path) {
  std::tm local{};
  local.tm_year = kFileTime[0] - 1900;
  local.tm_mon = kFileTime[1] - 1;
  local.tm_mday = kFileTime[2];
  local.tm_hour = kFileTime[3];
  local.tm_min = kFileTime[4];
  local.tm_sec = kFileTime[5];
  local.tm_isdst = -1;
  const timespec times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// The log header's moment as the record writes it.
std::string StartOfLog(const std::string& log) {
  // "Logfile DATWACHT 1.03 am MM-DD-YYYY um HH:MM:SS"
  const std::string header = log.substr(0, log.find("\r\n"));
  const std::string date = header.substr(25, 10), time = header.substr(39, 8);
  return date.substr(6, 4) + "-" + date.substr(0, 2) + "-" + date.substr(3, 2) + " " + time;
}

bool IsMoment(const std::string& text) {
  if (text.size() != 19) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char want = i == 4 || i == 7 ? '-' : i == 10 ? ' ' : i == 13 || i == 16 ? ':' : '0';
    if (want == '0' ? !isdigit(static_cast<unsigned char>(text[i])) : text[i] != want) return false;
  }
  return true;
}

class CsvOptionTest : public testing::Test {
 protected:
  std::string Kazaa() const { return world_.DriveE() + "/KAZAA"; }
  std::string Start() const { return world_.DriveC() + "/START"; }
  std::string Csv() const { return Start() + "/RUN.CSV"; }

  // Every verdict: a network path with bytes of Windows-1252 and a comma in
  // a name among the defective files, and a foreign prefix for the repair.
  void EveryVerdict() {
    MakeStateFile(Kazaa() + "/LIED.DAT", "E:\\KAZAA\\LIED.MP3");
    MakeStateFile(Kazaa() + "/KAPUTT.DAT", "..\\KAZAA\\KAPUTT.AVI", {"--payload", "5000"});
    MakeStateFile(Kazaa() + "/Falco, live.dat", "\\\\NAS\\musik\\Falco \x93live\x94 \x80.avi");
    MakeStateFile(Kazaa() + "/ALT.DAT", "D:\\KAZAA\\ALT.MP3");
    TempWorld::WriteFile(Kazaa() + "/LEER.DAT", "");
    TempWorld::MakeFolder(world_.DriveE() + "/Q");
    for (const auto& entry : fs::directory_iterator(Kazaa())) SetFileTime(entry.path());
  }
  std::string SizeOf(const std::string& name) const {
    return std::to_string(fs::file_size(Kazaa() + "/" + name));
  }

  TempWorld world_;
};

struct ModeCase {
  const char* name;
  std::vector<std::string> options;
  std::string mode;
  // What became of KAPUTT.DAT and of "Falco, live.dat".
  std::string kaputt, falco;
  bool test_run;
};

void PrintTo(const ModeCase& c, std::ostream* os) {
  *os << c.name;
}

class CsvModeTest : public CsvOptionTest, public testing::WithParamInterface<ModeCase> {};

TEST_P(CsvModeTest, EachFileAndEachRepairCommandHasItsRow) {
  const ModeCase& c = GetParam();
  EveryVerdict();
  const std::map<std::string, std::string> sizes = {{"ALT.DAT", SizeOf("ALT.DAT")},
                                                    {"Falco, live.dat", SizeOf("Falco, live.dat")},
                                                    {"KAPUTT.DAT", SizeOf("KAPUTT.DAT")},
                                                    {"LEER.DAT", "0"},
                                                    {"LIED.DAT", SizeOf("LIED.DAT")}};
  std::vector<std::string> arguments = {"E:\\KAZAA", "/csv:RUN.CSV"};
  arguments.insert(arguments.end(), c.options.begin(), c.options.end());

  ProgramRun run = RunProgram(arguments, Start());

  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<Row> rows = ReadCsv(Csv());
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_EQ(rows[0], kHeader);
  const std::string started = rows[1][0];
  EXPECT_TRUE(IsMoment(started)) << started;
  if (!c.test_run) {
    EXPECT_EQ(started, StartOfLog(TempWorld::ReadFile(Start() + "/datwacht.log")));
  }
  auto file = [&](std::string long_name, std::string short_name, std::string verdict,
                  std::string stored, std::string fate) {
    const std::string size = sizes.at(long_name);
    return Row{started, "E:\\KAZAA\\", c.mode, long_name,      short_name, verdict,
               stored,  fate,          size,   kFileTimeShown, "",         ""};
  };
  auto repair = [&](std::string command, std::string finding) {
    return Row{started,
               "E:\\KAZAA\\",
               c.mode,
               "",
               "",
               "REPARATUR",
               "D:\\KAZAA\\",
               "",
               "",
               "",
               command,
               c.test_run ? std::string("nicht ausgeführt (Testlauf)") : finding};
  };
  const std::vector<Row> expected = {
      kHeader,
      file("ALT.DAT", "ALT.DAT", "PFAD", "D:\\KAZAA\\ALT.MP3", "behalten"),
      file("Falco, live.dat", "FALCO_~1.DAT", "DEFEKT",
           "\\\\NAS\\musik\\Falco \u201Clive\u201D \u20AC.avi", c.falco),
      file("KAPUTT.DAT", "KAPUTT.DAT", "DEFEKT", "..\\KAZAA\\KAPUTT.AVI", c.kaputt),
      file("LEER.DAT", "LEER.DAT", "NOFILE", "", "behalten"),
      file("LIED.DAT", "LIED.DAT", "OK", "E:\\KAZAA\\LIED.MP3", "behalten"),
      repair("net use D: /DELETE >nul", "Laufwerk D: gibt es nicht"),
      repair("subst D: E:\\ >nul", "Laufwerk D: zeigt auf E:\\"),
      repair("E:", "aktuelles Laufwerk E:"),
      repair("cd E:\\", "aktueller Ordner E:\\"),
      repair("mkdir KAZAA >nul", "Ordner E:\\KAZAA gibt es"),
      repair("cd KAZAA >nul", "aktueller Ordner E:\\KAZAA"),
  };
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i], expected[i]) << "row " << i;
  // Nothing of it is left beside it.
  EXPECT_FALSE(fs::exists(fs::symlink_status(Csv() + ".$$$")));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, CsvModeTest,
    testing::Values(
        ModeCase{"Deleting", {}, "löschen", "gelöscht", "gelöscht", false},
        ModeCase{"NoKill", {"/nokill"}, "/nokill", "behalten", "behalten", false},
        ModeCase{"Moving",
                 {"/move:E:\\Q"},
                 "/move:E:\\Q\\",
                 "verschoben nach E:\\Q\\KAPUTT.DAT",
                 "verschoben nach E:\\Q\\FALCO_~1.DAT",
                 false},
        ModeCase{"Test", {"/test"}, "/test", "würde gelöscht", "würde gelöscht", true},
        ModeCase{"TestMoving",
                 {"/test", "/move:E:\\Q"},
                 "/test /move:E:\\Q\\",
                 "würde verschoben nach E:\\Q\\",
                 "würde verschoben nach E:\\Q\\",
                 true},
        ModeCase{
            "TestNoKill", {"/nokill", "/test"}, "/test /nokill", "behalten", "behalten", true}),
    [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

// The screen and the log are those of the same run without the option.
TEST_F(CsvOptionTest, TheScreenAndTheLogAreThoseOfARunWithoutIt) {
  EveryVerdict();
  ProgramRun without = RunProgram({"E:\\KAZAA"}, Start());
  const std::string log = LogBody(Start() + "/datwacht.log");
  world_.EmptyDrives();
  EveryVerdict();

  ProgramRun with = RunProgram({"E:\\KAZAA", "/csv:C:\\START\\RUN.CSV"}, Start());

  EXPECT_EQ(with.status, 0);
  EXPECT_EQ(with.output, without.output);
  EXPECT_EQ(LogBody(Start() + "/datwacht.log"), log);
  EXPECT_EQ(ReadCsv(Csv()).size(), 12u);
}

// The record is the one file a test run makes besides its work file, and
// its start-up line says so.
TEST_F(CsvOptionTest, ATestRunMakesTheRecordAndNothingElse) {
  EveryVerdict();
  TempWorld::WriteFile(Start() + "/datwacht.log", "the last real run's record\r\n");
  HostSnapshot before = SnapshotTree(world_.root(), {}, true);

  ProgramRun run = RunProgram({"E:\\KAZAA", "/test", "/csv:run.csv"}, Start());

  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find(Lines(
                {std::string("ACHTUNG: Defekte Dateien werden NICHT gelöscht!"_cp850),
                 std::string("TESTLAUF: Nichts wird gelöscht, verschoben oder angelegt außer der "
                             "CSV-Datei RUN.CSV; datwacht.log bleibt, wie es ist."_cp850),
                 "Verzeichnispfad: E:\\KAZAA\\"})),
            std::string::npos)
      << run.output;
  HostSnapshot after = SnapshotTree(world_.root(), {}, true);
  // The start folder's own time changes with the files made in it.
  before.erase(Start());
  after.erase(Start());
  EXPECT_EQ(SnapshotChanges(before, after), std::vector<std::string>{"created " + Csv()});
}

// Before anything is looked at or made: no listing, no log, no record.
TEST_F(CsvOptionTest, ANameThatCannotBeUsedEndsTheRunAtTheStart) {
  EveryVerdict();
  TempWorld::WriteFile(Kazaa() + "/ALT.CSV", "old");
  const HostSnapshot before = SnapshotTree(world_.root(), {}, true);
  struct Case {
    std::string option;
    std::string line;
  } cases[] = {
      {"/csv:", "Nach /csv: fehlt der Dateiname."},
      {"/csv:E:\\NIRGENDS\\R.CSV",
       "CSV-Datei E:\\NIRGENDS\\R.CSV von /csv: liegt in einem Ordner, den es nicht gibt."},
      {"/csv:Q:\\R.CSV", "CSV-Datei Q:\\R.CSV von /csv: liegt in einem Ordner, den es nicht gibt."},
      {"/csv:E:\\KAZAA\\ALT.CSV\\R.CSV",
       "CSV-Datei E:\\KAZAA\\ALT.CSV\\R.CSV von /csv: liegt in einem Ordner, den es nicht gibt."},
      {"/csv:E:\\KAZAA", "CSV-Datei E:\\KAZAA von /csv: ist ein Ordner."},
      {"/csv:E:\\", "CSV-Datei E:\\ von /csv: ist ein Ordner."},
      {"/csv:E:\\KAZAA\\", "CSV-Datei E:\\KAZAA\\ von /csv: ist ein Ordner."},
      {"/csv:R*.CSV", std::string("CSV-Datei R*.CSV von /csv: ist kein gültiger Dateiname."_cp850)},
      {"/csv:R|X.CSV",
       std::string("CSV-Datei R|X.CSV von /csv: ist kein gültiger Dateiname."_cp850)},
      {"/csv:E:\\KAZAA\\NEU.dat",
       "CSV-Datei E:\\KAZAA\\NEU.DAT von /csv: endet auf .DAT wie die Download-Dateien."},
      {"/csv:datwacht.log",
       "CSV-Datei DATWACHT.LOG von /csv: ist eine Datei des Programms selbst."},
      {"/csv:C:\\START\\DATWACHT.DUM",
       "CSV-Datei C:\\START\\DATWACHT.DUM von /csv: ist eine Datei des Programms selbst."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    ProgramRun run = RunProgram({"E:\\KAZAA", c.option}, Start());
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.output.ends_with(Lines({c.line}))) << run.output;
    EXPECT_EQ(SnapshotChanges(before, SnapshotTree(world_.root(), {}, true)),
              std::vector<std::string>{});
  }
}

// What a stranger left at the record's name, or at the name it is written
// under first: the name gets the record, what stood there is untouched.
enum class Stranger { kLink, kFifo, kHardLink, kLinkAside };

struct StrangerCase {
  const char* name;
  Stranger kind;
  LinkTarget target = LinkTarget::kFile;
};

void PrintTo(const StrangerCase& c, std::ostream* os) {
  *os << c.name;
}

class CsvStrangerTest : public CsvOptionTest, public testing::WithParamInterface<StrangerCase> {};

TEST_P(CsvStrangerTest, TheNameGetsTheRecordAndNothingIsWrittenThrough) {
  const StrangerCase& c = GetParam();
  if (c.kind == Stranger::kLink || c.kind == Stranger::kLinkAside)
    SKIP_UNDER_WINE("Wine 8 shows a Unix symbolic link as the file it points to");
  MakeStateFile(Kazaa() + "/LIED.DAT", "E:\\KAZAA\\LIED.MP3");
  std::string target;
  const std::string other_name = world_.DriveC() + "/OTHER.CSV";
  switch (c.kind) {
    case Stranger::kLink:
      target = MakeLinkTarget(world_, c.target);
      fs::create_symlink(target, Csv());
      break;
    case Stranger::kLinkAside:
      target = MakeLinkTarget(world_, c.target);
      fs::create_symlink(target, Csv() + ".$$$");
      break;
    case Stranger::kFifo:
      ASSERT_EQ(mkfifo(Csv().c_str(), 0644), 0);
      break;
    case Stranger::kHardLink:
      TempWorld::WriteFile(other_name, "another name's bytes\r\n");
      fs::create_hard_link(other_name, Csv());
      break;
  }

  ProgramRun run = RunProgram({"E:\\KAZAA", "/csv:RUN.CSV"}, Start());

  if (UnderWine() && c.kind == Stranger::kFifo) {
    // Wine neither replaces nor deletes a Unix pipe: the record is refused
    // at its end, and the pipe is left as it was.
    EXPECT_EQ(run.status, 75);
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(Csv())));
    EXPECT_FALSE(fs::exists(fs::symlink_status(Csv() + ".$$$")));
    return;
  }
  EXPECT_EQ(run.status, 0) << run.output << run.error_output;
  // Read only as a file: a pipe still there would hold the test.
  ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(Csv())));
  EXPECT_EQ(fs::hard_link_count(Csv()), 1u);
  const std::vector<Row> rows = ReadCsv(Csv());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][3], "LIED.DAT");
  // A stranger's entry at the name written aside stays as it was; the run
  // took the next name, and that is gone again.
  EXPECT_EQ(fs::exists(fs::symlink_status(Csv() + ".$$$")), c.kind == Stranger::kLinkAside);
  EXPECT_FALSE(fs::exists(fs::symlink_status(Csv() + ".$$1")));
  if (c.kind == Stranger::kLink || c.kind == Stranger::kLinkAside)
    ExpectLinkTargetUntouched(target, c.target);
  if (c.kind == Stranger::kHardLink) {
    EXPECT_EQ(TempWorld::ReadFile(other_name), "another name's bytes\r\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Strangers, CsvStrangerTest,
    testing::Values(StrangerCase{"LinkToAFile", Stranger::kLink, LinkTarget::kFile},
                    StrangerCase{"LinkToNothing", Stranger::kLink, LinkTarget::kNothing},
                    StrangerCase{"LinkToAFolder", Stranger::kLink, LinkTarget::kFolder},
                    StrangerCase{"Fifo", Stranger::kFifo},
                    StrangerCase{"HardLink", Stranger::kHardLink},
                    StrangerCase{"LinkAtTheNameWrittenFirst", Stranger::kLinkAside,
                                 LinkTarget::kFile}),
    [](const testing::TestParamInfo<StrangerCase>& info) { return std::string(info.param.name); });

// A run that ends before its end, held at a known file: the record is the
// one of the run before, whole, or there is none; the next run makes it.
struct EndCase {
  const char* name;
  int signal_number;
  bool old_record;
};

void PrintTo(const EndCase& c, std::ostream* os) {
  *os << c.name;
}

class CsvEndTest : public CsvOptionTest, public testing::WithParamInterface<EndCase> {};

TEST_P(CsvEndTest, ARunEndedEarlyLeavesTheRecordWholeOrAbsent) {
  // As in CommandBreakTest: a gate on an open holds Wine's server.
  SKIP_UNDER_WINE("a gate on an open holds Wine's server, which starts the Ctrl+C thread");
  const EndCase& c = GetParam();
  MakeStateFile(Kazaa() + "/A1.DAT", "E:\\KAZAA\\A1.MP3");
  MakeStateFile(Kazaa() + "/A3.DAT", "E:\\KAZAA\\A3.MP3");
  OpenGate gate(Kazaa() + "/A2.DAT");
  if (!gate.Available()) GTEST_SKIP() << "no open gate without root";
  if (c.old_record) TempWorld::WriteFile(Csv(), "the last run's record\r\n");

  RunningProgram running = StartProgram({"E:\\KAZAA", "/csv:RUN.CSV"}, Start());
  const bool held = gate.Hold();
  // The record is being written aside while the run waits at A2.DAT.
  const bool aside = TempWorld::Exists(Csv() + ".$$$");
  kill(running.pid, c.signal_number);
  gate.Release();
  ProgramRun run = FinishProgram(running);

  ASSERT_TRUE(held) << run.output;
  EXPECT_TRUE(aside);
  EXPECT_EQ(run.status, 128 + c.signal_number) << run.output;
  if (c.old_record) {
    EXPECT_EQ(TempWorld::ReadFile(Csv()), "the last run's record\r\n");
  } else {
    EXPECT_FALSE(fs::exists(fs::symlink_status(Csv())));
  }
  // An interrupted run takes its file away; a killed one cannot.
  if (c.signal_number != SIGKILL) {
    EXPECT_FALSE(TempWorld::Exists(Csv() + ".$$$"));
  }

  ProgramRun next = RunProgram({"E:\\KAZAA", "/csv:RUN.CSV"}, Start());

  EXPECT_EQ(next.status, 0) << next.output;
  EXPECT_EQ(ReadCsv(Csv()).size(), 4u);
  // What a killed run left is not deleted by the next one, which writes
  // beside it.
  EXPECT_EQ(TempWorld::Exists(Csv() + ".$$$"), c.signal_number == SIGKILL);
  EXPECT_FALSE(TempWorld::Exists(Csv() + ".$$1"));
}

INSTANTIATE_TEST_SUITE_P(Ends, CsvEndTest,
                         testing::Values(EndCase{"InterruptedWithARecordBefore", SIGTERM, true},
                                         EndCase{"InterruptedWithout", SIGINT, false},
                                         EndCase{"KilledWithARecordBefore", SIGKILL, true},
                                         EndCase{"KilledWithout", SIGKILL, false}),
                         [](const testing::TestParamInfo<EndCase>& info) {
                           return std::string(info.param.name);
                         });

// A run that stops at a run-time error keeps no record of its own either.
TEST_F(CsvOptionTest, ARunThatFailsLeavesTheRecordBefore) {
  MakeStateFile(Kazaa() + "/KAPUTT.DAT", "..\\KAZAA\\KAPUTT.AVI");
  TempWorld::ReadOnly(Kazaa() + "/KAPUTT.DAT");
  TempWorld::WriteFile(Csv(), "the last run's record\r\n");

  ProgramRun run = RunProgram({"E:\\KAZAA", "/csv:RUN.CSV"}, Start());

  EXPECT_EQ(run.status, 75);
  EXPECT_EQ(TempWorld::ReadFile(Csv()), "the last run's record\r\n");
  EXPECT_FALSE(TempWorld::Exists(Csv() + ".$$$"));
}

}  // namespace
