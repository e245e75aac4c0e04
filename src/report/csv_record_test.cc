/*
 * Checks the record at two levels. A table compares the results of the text functions with the
 * exact bytes expected. The fixture then writes whole records in a temporary DOS world under a
 * fixed clock and reads the host's files back, before and after the commit, when the files are
 * closed without one, and when the name cannot be taken. Listing the start folder shows whether
 * the file written aside was left behind.
 */
#include "report/csv_record.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/cp850.h"
#include "platform/files/file_table.h"
#include "platform/run_end/run_time_error.h"
#include "platform/world/clock.h"
#include "support/temp_dos_world.h"

namespace report {

namespace {

namespace fs = std::filesystem;

// How a text becomes one field: the quoting of RFC 4180, the code page of
// its bytes, and the bytes that could break a row or steer a terminal.
TEST(CsvFieldTest, EachTextBecomesOneField) {
  // The calls stand in the table itself, so one loop can check different functions; `what` names
  // the row that failed. Texts with a zero byte are built with their length, since a plain literal
  // would end at the zero.
  struct Case {
    const char* what;
    std::string field;
    std::string expected;
  } cases[] = {
      {"plain", CsvField("E:\\KAZAA\\"), "E:\\KAZAA\\"},
      {"empty", CsvField(""), ""},
      {"comma", CsvField("Falco, live.mp3"), "\"Falco, live.mp3\""},
      {"quotes doubled", CsvField("Das \"Beste\""), "\"Das \"\"Beste\"\"\""},
      {"only a quote", CsvField("\""), "\"\"\"\""},
      {"CR", CsvField("a\rb"), "\"a\rb\""},
      {"LF", CsvField("a\nb"), "\"a\nb\""},
      {"blanks and semicolons stay bare", CsvField(" a; b "), " a; b "},
      {"a formula", CsvField("=HYPERLINK(\"x\")"), "\"'=HYPERLINK(\"\"x\"\")\""},
      {"plus", CsvField("+49 Lied.mp3"), "'+49 Lied.mp3"},
      {"minus", CsvField("-Falco-.dat"), "'-Falco-.dat"},
      {"at", CsvField("@home"), "'@home"},
      {"a minus later is none", CsvField("A-B"), "A-B"},
      {"1252: euro, quotes, umlaut, sharp s", CsvStoredPath("C:\\\x80 \x84Hits\x93 M\xFCller \xDF"),
       "C:\\\xE2\x82\xAC \xE2\x80\x9EHits\xE2\x80\x9C M\xC3\xBCller \xC3\x9F"},
      {"1252: its own comma and quote quoted", CsvField(CsvStoredPath("C:\\A,\"B\"\x85")),
       "\"C:\\A,\"\"B\"\"\xE2\x80\xA6\""},
      {"1252: unused bytes", CsvStoredPath("\x81\x9D"), "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"1252: no C1 from the rest", CsvStoredPath("\xA0\xFF"), "\xC2\xA0\xC3\xBF"},
      {"control bytes as pictures", CsvStoredPath(std::string("a\tb\r\nc\x1B[2J\x7F\x01", 12)),
       "a\xE2\x90\x89"
       "b\xE2\x90\x8D\xE2\x90\x8A"
       "c\xE2\x90\x9B[2J\xE2\x90\xA1\xE2\x90\x81"},
      {"a zero byte", CsvDosText(std::string("E:\\A\0B", 6)),
       "E:\\A\xE2\x90\x80"
       "B"},
      {"CP850 umlauts", CsvDosText("M\x81LL \x84rger \xE1"), "M\xC3\xBCLL \xC3\xA4rger \xC3\x9F"},
      {"a row", CsvRow({"a", "b,c", "", "\"d\""}), "a,\"b,c\",,\"\"\"d\"\"\""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.field, c.expected) << c.what;
}

// Gives each test a fresh DOS world, fixed settings and a clock that stands still, so that the
// rows can be compared byte for byte.
class CsvRecordTest : public testing::Test {
 protected:
  void SetUp() override {
    // The clock is given pointers to the fixture's own members, so it must be released in TearDown
    // before they are destroyed.
    world::SetClock(&date_, &time_);
    settings_.ScanFolder = "E:\\KAZAA\\";
    // Has no trace in the expected rows: the mode column is made from TestRun, NoKill and
    // MoveFolder.
    settings_.DeleteMode = false;
    settings_.NoKill = true;
    settings_.MoveFolder = "D:\\QUARANT\\";
  }
  void TearDown() override {
    world::SetClock(nullptr, nullptr);
    // A test may stop with its record still open; it is closed here while the temporary world
    // still exists.
    files::CloseAllFiles();
  }
  std::string Csv() const { return world_.DriveC() + "/START/RUN.CSV"; }
  // What the start folder holds but the record itself.
  std::vector<std::string> Others() const {
    std::vector<std::string> names;
    // The order of a directory listing is not fixed, which does no harm while the result is
    // compared with an empty list.
    for (const auto& entry : fs::directory_iterator(world_.DriveC() + "/START"))
      if (entry.path().filename() != "RUN.CSV") names.push_back(entry.path().filename().string());
    return names;
  }

  TempDosWorld world_;
  common::RunSettings settings_;
  world::ClockDate date_{2003, 3, 10};
  // The last value, 50, makes the rounded clock go up from 14:05:09 to 14:05:10, the start time in
  // the expected rows.
  world::ClockTime time_{14, 5, 9, 50};
};

TEST_F(CsvRecordTest, TheRowsTakeTheNameOnlyWhenCommitted) {
  TempWorld::WriteFile(Csv(), "the last run's record\r\n");
  const common::FileNumber csv = OpenCsvRecord("RUN.CSV", settings_, ReadRoundedClock());
  // The entry is given with its short name first, while the row shows the long name first. The
  // long name holds a comma and quotes to exercise the quoting, and the path's byte 0x80 must come
  // out as the euro sign.
  RecordStateFile(
      csv, {"KAPUTT.DAT", "Kaputt, \"alt\".dat"}, "\\\\NAS\\musik\\\x80.avi",
      {common::Verdict::kDefective, Fate::kKept, {}, true, 5300, {2003, 3, 9, 8, 7, 6}});
  // A default record means no file found, kept and not opened, so its size and time columns are
  // expected empty.
  RecordStateFile(csv, {"LEER.DAT", "LEER.DAT"}, "", {});
  RecordRepairCommand(csv, "D:\\KAZAA\\", "subst D: E:\\ >nul", "Laufwerk D: zeigt auf E:\\");
  // Three rows are recorded by now, yet the old content must still stand under the name.
  EXPECT_EQ(TempWorld::ReadFile(Csv()), "the last run's record\r\n");

  CommitCsvRecord(csv);

  // The titles' literal is split after \x9F because a hex escape takes in each hex digit that
  // follows, and the "e" of the next letter is one.
  EXPECT_EQ(TempWorld::ReadFile(Csv()),
            "\xEF\xBB\xBF"
            "Startzeit,Ordner,Modus,Langer Name,Kurzer Name,Ergebnis,Gespeicherter Pfad,"
            "Verbleib,Gr\xC3\xB6\xC3\x9F"
            "e,Dateizeit,Befehl,Befund\r\n"
            "2003-03-10 14:05:10,E:\\KAZAA\\,/nokill /move:D:\\QUARANT\\,"
            "\"Kaputt, \"\"alt\"\".dat\",KAPUTT.DAT,DEFEKT,\\\\NAS\\musik\\\xE2\x82\xAC.avi,"
            "behalten,5300,2003-03-09 08:07:06,,\r\n"
            "2003-03-10 14:05:10,E:\\KAZAA\\,/nokill /move:D:\\QUARANT\\,"
            "LEER.DAT,LEER.DAT,NOFILE,,behalten,,,,\r\n"
            "2003-03-10 14:05:10,E:\\KAZAA\\,/nokill /move:D:\\QUARANT\\,"
            ",,REPARATUR,D:\\KAZAA\\,,,,subst D: E:\\ >nul,Laufwerk D: zeigt auf E:\\\r\n");
  // After the commit no second file may remain beside the record.
  EXPECT_EQ(Others(), std::vector<std::string>{});
}

// However the run ends before the commit, the file written aside goes and
// what had the name is as it was.
TEST_F(CsvRecordTest, ARecordNotCommittedLeavesNothing) {
  // The first round has an older record to preserve; the second has none, so the name must not
  // appear at all.
  for (bool old_one : {true, false}) {
    SCOPED_TRACE(old_one);
    if (old_one) TempWorld::WriteFile(Csv(), "old\r\n");
    const common::FileNumber csv = OpenCsvRecord("RUN.CSV", settings_, ReadRoundedClock());
    StateFileRecord ok;
    ok.verdict = common::Verdict::kOk;
    RecordStateFile(csv, {"A.DAT", "A.DAT"}, "E:\\KAZAA\\A.MP3", ok);
    // Stands for a run that ends early: the files are closed without CommitCsvRecord.
    files::CloseAllFiles();
    EXPECT_EQ(TempWorld::Exists(Csv()), old_one);
    if (old_one) {
      EXPECT_EQ(TempWorld::ReadFile(Csv()), "old\r\n");
    }
    EXPECT_EQ(Others(), std::vector<std::string>{});
    // Clears the name, so that the second round starts without a file there.
    TempWorld::Remove(Csv());
  }
}

// The checks of the log: a read-only file or a folder of that name is not
// replaced.
TEST_F(CsvRecordTest, AFileTheLogCouldNotReplaceStopsTheRun) {
  TempWorld::WriteFile(Csv(), "kept\r\n");
  TempWorld::ReadOnly(Csv());
  TempWorld::MakeFolder(world_.DriveC() + "/START/DIR.CSV");
  // Both obstacles must give the same error: RUN.CSV is a read-only file, DIR.CSV a folder.
  for (const char* name : {"RUN.CSV", "DIR.CSV"}) {
    SCOPED_TRACE(name);
    try {
      OpenCsvRecord(name, settings_, ReadRoundedClock());
      // Reached only when opening raised nothing; without it the test would pass in silence.
      ADD_FAILURE() << "the record was opened";
    } catch (const run_end::RunTimeError& error) {
      EXPECT_EQ(error.number, 75);
      // The error must carry the DOS name as it was passed in, not a host path.
      EXPECT_EQ(error.concern, name);
    }
  }
  EXPECT_EQ(TempWorld::ReadFile(Csv()), "kept\r\n");
}

}  // namespace

}  // namespace report
