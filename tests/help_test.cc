// The help and version answers of build/datwacht: what they print, that
// they run nothing, and that every other command line is read as before.
#include <gtest/gtest.h>

#include "common/cp850.h"
#include "support/child_process.h"
#include "support/run_program.h"
#include "support/run_texts.h"
#include "support/state_files.h"
#include "support/temp_world.h"
#include "support/wine_mode.h"

using common::operator""_cp850;

namespace {

const std::string kLine1 = "DATWACHT - Checkt den Ordner von Kazaa auf defekte Dateien.";
const std::string kLine2 = BannerLine2();

// A world where a real run would leave traces: a log and a work file in
// C:\START, and a defective file deleted in C:\ and in E:\KAZAA.
class HelpTest : public ::testing::Test {
 protected:
  HelpTest() {
    MakeStateFile(world_.DriveC() + "/KAPUTT.DAT", "KAPUTT.AVI");
    MakeStateFile(world_.DriveE() + "/KAZAA/KAPUTT.DAT", "KAPUTT.AVI");
    // Under Wine the world's server stays until the world goes: a run that
    // starts while the server of the run before ends on its own loses its
    // connection ("wine client error:0: recvmsg: Connection reset by peer")
    // and ends with 1 before it printed anything.
    if (UnderWine()) {
      ChildSetup server;
      server.program = kWineServer;
      server.arguments = {"-p"};
      WaitForChild(StartChild(server));
    }
  }
  std::string Start() const { return world_.DriveC() + "/START"; }
  bool LeftNoTrace() const {
    return !TempWorld::Exists(Start() + "/datwacht.log") &&
           !TempWorld::Exists(Start() + "/datwacht.dum") &&
           TempWorld::Exists(world_.DriveC() + "/KAPUTT.DAT") &&
           TempWorld::Exists(world_.DriveE() + "/KAZAA/KAPUTT.DAT");
  }
  TempWorld world_;
};

// The Windows build writes the folder as cmd takes it, which knows no
// single quotes.
TEST_F(HelpTest, EachSpellingAloneShowsBannerSyntaxStatusesAndManual) {
  std::vector<std::string> lines = {
      kLine1,
      kLine2,
      "Syntax: DATWACHT Part:\\Ordner [/nokill]",
      "  /nokill        defekte Dateien bleiben liegen",
      std::string(
          "  /test          Testlauf: zeigt alles, löscht, verschiebt und ändert nichts"_cp850),
      std::string("  /move:Ordner   defekte Dateien in den Ordner verschieben statt löschen"_cp850),
      "  /csv:Datei     dazu eine Tabelle aller Dateien und Reparaturen (CSV, UTF-8)",
      "Allein angegeben: --help, -h oder /? zeigt diese Hilfe, --version die Version."};
  if (UnderWine()) {
    lines.push_back(std::string(
        "In cmd den Ordner ohne oder in doppelten Anführungszeichen, nie in '...':"_cp850));
    lines.push_back("  datwacht E:\\KAZAA /test");
    lines.push_back("  datwacht \"C:\\Programme\\KaZaA\\My Shared Folder\" /test");
  } else {
    lines.push_back(std::string(
        "Unter Linux den Ordner in Anführungszeichen: datwacht 'E:\\KAZAA' /test"_cp850));
    lines.push_back("  (mit Leerzeichen: 'E:\\My Shared Folder'), oder ein Linux-Ordner auf einem");
    lines.push_back("  Laufwerk: datwacht ~/kazaa /test");
  }
  for (const char* line :
       {"Exit-Status: 0 normales Ende; 1 Parameter unbekannt, /move:-Ordner oder",
        "  /csv:-Datei unbrauchbar; 2-76 und 255 Laufzeitfehler (seine Nummer);",
        "  100 den Ordner gibt es nicht, oder er liegt auf keinem Laufwerk;",
        "  130 Strg+C; 143 SIGTERM, Fenster geschlossen; 129 SIGHUP; 131 SIGQUIT",
        "Umgebung: COMSPEC leer oder COMMAND.COM (Windows: cmd.exe), sonst Fehler 5;",
        "  DATWACHT_READ_AHEAD=0 liest nicht voraus; unter Linux sind die Laufwerke",
        "  die Verweise in WINEPREFIX/dosdevices, ohne WINEPREFIX in HOME/.wine"})
    lines.push_back(line);
  lines.push_back(UnderWine() ? "Anleitung: README-Windows.txt" : "Anleitung: man datwacht");
  const std::string help = Lines(lines);
  for (const char* spelling : {"--help", "-h", "/?"}) {
    SCOPED_TRACE(spelling);
    ProgramRun run = RunProgram({spelling}, Start());
    EXPECT_EQ(run.output, help);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(LeftNoTrace());
  }
}

// Banner line 2, then the rebuild's release and, where the build knew it,
// its commit.
TEST_F(HelpTest, VersionShowsBannerLine2AndTheRelease) {
  ProgramRun run = RunProgram({"--version"}, Start());
  const std::string release = std::string("datwacht ") + DATWACHT_RELEASE_VERSION;
  const std::string expected = Lines({kLine2, release});
  std::string output = run.output;
  const std::string commit = " (git ";
  size_t at = kLine2.size() + 2 + release.size();
  if (output.size() > at && output.compare(at, commit.size(), commit) == 0) {
    size_t close = output.find(")\r\n", at);
    ASSERT_NE(close, std::string::npos) << output;
    std::string hex = output.substr(at + commit.size(), close - at - commit.size());
    EXPECT_EQ(hex.size(), 12u) << output;
    EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos) << output;
    output.erase(at, close + 1 - at);
  }
  EXPECT_EQ(output, expected);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(LeftNoTrace());
}

// Other spellings, or a help word beside anything else, are a folder or an
// unknown parameter.
TEST_F(HelpTest, AnythingElseIsReadAsBefore) {
  const std::string deletes("ACHTUNG: Defekte Dateien werden unwiderbringlich gelöscht!"_cp850);
  const std::string keeps("ACHTUNG: Defekte Dateien werden NICHT gelöscht!"_cp850);
  const std::string syntax = "Syntax: DATWACHT Part:\\Ordner [/nokill]";
  struct Case {
    std::vector<std::string> arguments;
    std::string expected_start;
    int status;
  };
  const Case cases[] = {
      {{"--HELP"}, Lines({kLine1, kLine2, deletes, "Verzeichnispfad: --HELP\\"}), 100},
      {{"-H"}, Lines({kLine1, kLine2, deletes, "Verzeichnispfad: -H\\"}), 100},
      {{"/?", "/nokill"},
       Lines({kLine1, kLine2, keeps, "Kommando-Parameter /? nicht bekannt.", syntax}),
       1},
      {{"--version", "/NOKILL"},
       Lines({kLine1, kLine2, keeps, "Verzeichnispfad: --VERSION\\"}),
       100},
      {{"-h", "x"},
       Lines({kLine1, kLine2, deletes, "Kommando-Parameter X nicht bekannt.", syntax}),
       1},
      {{"--help "}, Lines({kLine1, kLine2, deletes, "Verzeichnispfad: --HELP\\"}), 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " (" + std::to_string(c.arguments.size()) + " words)");
    ProgramRun run = RunProgram(c.arguments, Start());
    EXPECT_EQ(run.output.substr(0, c.expected_start.size()), c.expected_start) << run.error_output;
    EXPECT_EQ(run.status, c.status) << run.error_output;
    // A folder was checked, though none of that name exists: the run made
    // its log.
    EXPECT_EQ(TempWorld::Exists(Start() + "/datwacht.log"), c.status == 100);
    world_.EmptyDrives();
  }
}

}  // namespace
