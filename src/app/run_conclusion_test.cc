/*
 * Hands ConcludeRun one exception at a time and compares the exit status, and where it matters the
 * screen text, the standard error text and the log left behind. Errors are either built by hand
 * with a chosen segment and offset, or raised by the run-time code while file names are in force.
 * Simple cases go through Conclude, which captures both outputs for one call; the FaultTest cases
 * rely on their fixture's world instead, since they read a file back afterwards. Expected texts
 * are CP850 bytes, hence the hex escapes for umlauts.
 */
#include "app/run_conclusion.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/file_table.h"
#include "platform/run_end/break_flag.h"
#include "platform/run_end/run_time_error.h"
#include "platform/world/console.h"
#include "platform/world/world_refusal.h"
#include "support/captured_run.h"
#include "support/temp_world.h"

namespace app {

namespace {

std::string Conclude(std::exception_ptr ending, int* status, std::string* errors = nullptr) {
  std::string screen;
  std::string error_output;
  world::CaptureScreen(&screen);
  world::CaptureErrorOutput(&error_output);
  *status = ConcludeRun(ending);
  // Both captures were given addresses of local strings, so they are taken off before those
  // strings go out of scope. Output written later must not land in them.
  world::CaptureErrorOutput(nullptr);
  world::CaptureScreen(nullptr);
  if (errors) *errors = error_output;
  return screen;
}

// The error raised while `names` are in force, innermost last.
run_end::RunTimeError RaisedUnder(run_end::RunTimeErrorNumber number,
                                  std::vector<std::pair<const char*, bool>> names) {
  // Held by pointer so that each scope object stays at its address while the vector grows, and so
  // that the scopes can be ended one by one below.
  std::vector<std::unique_ptr<run_end::ConcernedName>> scopes;
  for (const auto& [name, state_file] : names)
    scopes.push_back(std::make_unique<run_end::ConcernedName>(name, state_file));
  // Keeps a copy, because the caught object ends with its handler. The raise happens while all
  // scopes are still in force, which is how the error comes to know its name.
  run_end::RunTimeError raised{};
  try {
    run_end::RaiseRunTimeError(number);
  } catch (const run_end::RunTimeError& error) {
    raised = error;
  }
  // Scopes nest: the innermost ends first.
  while (!scopes.empty()) scopes.pop_back();
  return raised;
}

// The number serves twice, as the error raised and as the exit status expected. The line holds
// only the message; the location is the same for each case and is added by the test.
struct ReportCase {
  int number;
  std::string line;
};

class FailureReportTest : public testing::TestWithParam<ReportCase> {};

TEST_P(FailureReportTest, WritesMessageAndLocation) {
  const ReportCase& c = GetParam();
  int status = 0;
  // Hex4 pads to four digits, so offset 0x00A5 has to appear as 00A5 and not as A5.
  std::string screen =
      Conclude(std::make_exception_ptr(run_end::RunTimeError{c.number, 0x3200, 0x00A5}), &status);
  EXPECT_EQ(screen, "\r\n" + c.line +
                        " in Zeile Keine Zeilennummer in Modul DATWACHT an Adresse 3200:00A5\r\n");
  EXPECT_EQ(status, c.number);
}

// Some literals are split because a hex escape swallows every hex digit after it: in "\xE1"
// followed by "erhalb" the e would otherwise become part of the number. The same goes for the f
// after \x94.
INSTANTIATE_TEST_SUITE_P(Numbers, FailureReportTest,
                         testing::Values(ReportCase{62, "Eingabe nach Dateiende"},
                                         ReportCase{9,
                                                    "Index au\xE1"
                                                    "erhalb des Bereichs"},
                                         ReportCase{55,
                                                    "Datei bereits ge\x94"
                                                    "ffnet"},
                                         ReportCase{12, "Fehler kann nicht ausgegeben werden"}));

// Takes the error by value, so the caller's object keeps its cause. RaisedUnder passes on only a
// number and names, so a known cause has to be put in afterwards.
run_end::RunTimeError WithCause(run_end::RunTimeError error, run_end::FailureCause cause) {
  error.cause = cause;
  return error;
}

// Standard error gets the number, the message and the file the failing
// step worked on; a state file held by another program gets a hint.
TEST(RunConclusionTest, AFailureIsNamedOnStandardError) {
  // The line is all of standard error but its last line end; where advice follows, it holds two
  // lines. With two names in force the inner one is reported, here datwacht.log. Error 70 gets its
  // hint only for a state file, so datwacht.dum stays bare. For a folder that cannot be written,
  // the name is cut after its last backslash: E:\KAZAA\A.DAT gives E:\KAZAA\.
  struct Case {
    run_end::RunTimeError error;
    std::string line;
  } cases[] = {
      {RaisedUnder(run_end::RunTimeErrorNumber::kInputPastEndOfFile, {}),
       "DATWACHT: Fehler 62 (Eingabe nach Dateiende)"},
      {RaisedUnder(run_end::RunTimeErrorNumber::kDiskFull,
                   {{"E:\\KAZAA\\A.DAT", true}, {"datwacht.log", false}}),
       "DATWACHT: Fehler 61 (Diskette/Festplatte voll): datwacht.log"},
      {RaisedUnder(run_end::RunTimeErrorNumber::kPermissionDenied, {{"E:\\KAZAA\\A.DAT", true}}),
       "DATWACHT: Fehler 70 (Zugriff nicht gestattet): E:\\KAZAA\\A.DAT - die Datei h\x84lt "
       "ein anderes Programm, wohl ein laufendes Download-Programm, offen.\r\n"
       "DATWACHT: Abhilfe: das Download-Programm beenden, oder mit /nokill nur pr\x81"
       "fen."},
      // The host's reason where the step knew it, and what to do.
      {WithCause(RaisedUnder(run_end::RunTimeErrorNumber::kPathFileAccessError,
                             {{"E:\\KAZAA\\A.DAT", true}}),
                 run_end::FailureCause::kFolderNotWritable),
       "DATWACHT: Fehler 75 (Pfad-/Datei-Zugriffsfehler): E:\\KAZAA\\A.DAT - keine "
       "Schreibberechtigung im Ordner E:\\KAZAA\\\r\n"
       "DATWACHT: Abhilfe: das Recht zum L\x94schen geben, oder mit /nokill nur pr\x81"
       "fen."},
      {WithCause(RaisedUnder(run_end::RunTimeErrorNumber::kPathFileAccessError,
                             {{"E:\\KAZAA\\A.DAT", true}}),
                 run_end::FailureCause::kDiskReadOnly),
       "DATWACHT: Fehler 75 (Pfad-/Datei-Zugriffsfehler): E:\\KAZAA\\A.DAT - das Laufwerk "
       "ist schreibgesch\x81tzt\r\n"
       "DATWACHT: Abhilfe: das Recht zum L\x94schen geben, oder mit /nokill nur pr\x81"
       "fen."},
      // Without a known cause, only the line.
      {RaisedUnder(run_end::RunTimeErrorNumber::kPathFileAccessError, {{"E:\\KAZAA\\A.DAT", true}}),
       "DATWACHT: Fehler 75 (Pfad-/Datei-Zugriffsfehler): E:\\KAZAA\\A.DAT"},
      {RaisedUnder(run_end::RunTimeErrorNumber::kPermissionDenied, {{"datwacht.dum", false}}),
       "DATWACHT: Fehler 70 (Zugriff nicht gestattet): datwacht.dum"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    int status = 0;
    std::string errors;
    Conclude(std::make_exception_ptr(c.error), &status, &errors);
    EXPECT_EQ(errors, c.line + "\r\n");
  }
  // A scope that has ended names nothing any more.
  EXPECT_EQ(RaisedUnder(run_end::RunTimeErrorNumber::kFileNotFound, {}).concern, "");
}

TEST(RunConclusionTest, NormalEndAndSyntaxLineWriteNothing) {
  // Starts at a value no case expects, so that a 0 can only have come from ConcludeRun.
  int status = -1;
  EXPECT_EQ(Conclude(std::make_exception_ptr(run_end::RunEnded{0}), &status), "");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Conclude(std::make_exception_ptr(run_end::RunEnded{1}), &status), "");
  EXPECT_EQ(status, 1);
}

// The word stands without a line break before or after it. The status is the signal base plus
// SIGINT, 128 + 2 = 130.
TEST(RunConclusionTest, InterruptionWritesItsWordAndEndsWith130) {
  int status = 0;
  EXPECT_EQ(Conclude(std::make_exception_ptr(run_end::RunInterrupted{}), &status),
            "*Unterbrochen*");
  EXPECT_EQ(status, 130);
}

// A DOS world that did not start is named, in CP850, before the report of
// its error.
world::WorldRefusal Refusal(int number, world::WorldRefusal::Reason reason,
                            const std::string& host_path, const std::string& drive_letters) {
  // Number, segment and offset carry over into the plain run-time error that ConcludeRun makes of
  // the refusal; reason, path and letters serve only the line before it.
  world::WorldRefusal refusal{};
  refusal.number = number;
  refusal.segment = 0x5120;
  refusal.offset = 0x10;
  refusal.reason = reason;
  refusal.host_path = host_path;
  refusal.drive_letters = drive_letters;
  return refusal;
}

// ConcludeRun passes through twice here: it writes the refusal's line, then calls itself with the
// plain error for the usual report. The path arrives as UTF-8, so the bytes C3 9F must come out as
// E1. Drive letters "CE" become " C: E:", and an empty list becomes the word "keine".
TEST(RunConclusionTest, ARefusedWorldIsNamedBeforeTheReport) {
  using enum world::WorldRefusal::Reason;
  struct Case {
    world::WorldRefusal refusal;
    std::string line;
  };
  const std::string location =
      " in Zeile Keine Zeilennummer in Modul DATWACHT an Adresse 5120:0010";
  const Case cases[] = {
      {Refusal(76, kStartOffDrives,
               "/srv/au\xC3\x9F"
               "en",
               "CE"),
       "Startordner /srv/au\xE1"
       "en liegt auf keinem Laufwerk (Laufwerke: C: E:)."},
      {Refusal(76, kStartOffDrives, "/srv", ""),
       "Startordner /srv liegt auf keinem Laufwerk (Laufwerke: keine)."},
      {Refusal(68, kPrefixNoFolder, "/p", ""),
       "Wine-Pr\x84"
       "fix /p hat keinen Ordner dosdevices."},
      {Refusal(68, kPrefixNoDrives, "/p", ""),
       "Wine-Pr\x84"
       "fix /p hat keine Laufwerke in dosdevices."},
  };
  for (const Case& c : cases) {
    int status = 0;
    std::string screen = Conclude(std::make_exception_ptr(c.refusal), &status);
    const std::string message =
        c.refusal.number == 76 ? "Pfad nicht gefunden" : "Ger\x84t nicht verf\x81gbar";
    // The empty line between the two texts is the report's own leading line break, after the one
    // that ends the refusal's line.
    EXPECT_EQ(screen, c.line + "\r\n\r\n" + message + location + "\r\n");
    EXPECT_EQ(status, c.refusal.number);
  }
}

// Lack of memory anywhere is reported as error 7 under the number of the
// module that concludes the run.
TEST(RunConclusionTest, LackOfMemoryIsError7) {
  int status = 0;
  // The bad_alloc is turned into a run-time error with offset 0 and concluded again, so it gets
  // the same form of report as any other.
  std::string screen = Conclude(std::make_exception_ptr(std::bad_alloc()), &status);
  EXPECT_EQ(screen,
            "\r\nSpeicherkapazit\x84t reicht nicht aus in Zeile Keine Zeilennummer in Modul "
            "DATWACHT an Adresse 5200:0000\r\n");
  EXPECT_EQ(status, 7);
}

// The end of a run by a failure that is no run-time error, in a world of
// its own, so that the log it leaves can be read.
// A failure that is no run-time error is the program's own fault: it ends
// through the report of error 51 with the log's buffered lines written out,
// whatever was thrown.
struct FaultCase {
  // Also becomes the end of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  std::exception_ptr thrown;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.name;
}

class FaultTest : public CapturedRun<testing::TestWithParam<FaultCase>> {};

TEST_P(FaultTest, EndsAsInternalErrorWithTheLogWhole) {
  // Left open on purpose of the check below: closing it is up to ConcludeRun, and its lines need
  // to be on the disk only after that.
  common::FileNumber log = files::OpenTextWrite("datwacht.log");
  files::WriteLine(log, "OK:     LIED.DAT - LIED.MP3");
  files::WriteLine(log, "NOFILE: LEER.DAT");

  int status = ConcludeRun(GetParam().thrown);

  EXPECT_EQ(status, 51);
  EXPECT_EQ(Screen(),
            "\r\nInterner Fehler in Zeile Keine Zeilennummer in Modul DATWACHT an Adresse "
            "5200:0000\r\n");
  EXPECT_EQ(TempWorld::ReadFile(world_.DriveC() + "/START/datwacht.log"),
            "OK:     LIED.DAT - LIED.MP3\r\nNOFILE: LEER.DAT\r\n");
  // Closed: the number is free again.
  EXPECT_THROW(files::WriteLine(log, "x"), run_end::RunTimeError);
}

// The int and the string do not derive from std::exception, so only the catch-all branch can take
// them. A bad_alloc has no place here, as it has a branch of its own and ends with 7.
INSTANTIATE_TEST_SUITE_P(
    Thrown, FaultTest,
    testing::Values(FaultCase{"RuntimeError", std::make_exception_ptr(std::runtime_error("x"))},
                    FaultCase{"OutOfRange", std::make_exception_ptr(std::out_of_range("at"))},
                    FaultCase{"LengthError", std::make_exception_ptr(std::length_error("n"))},
                    FaultCase{"NoException", std::make_exception_ptr(42)},
                    FaultCase{"Text", std::make_exception_ptr(std::string("x"))}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace app
