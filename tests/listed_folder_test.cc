// A listed file is judged only in the folder it was listed from: a mistyped
// option is refused before anything is listed, a folder with a stray quote
// names none and lists nothing, and a "cd" that does not lead to the listed
// folder ends the run before the file is opened.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "common/cp850.h"
#include "support/host_snapshot.h"
#include "support/run_program.h"
#include "support/run_texts.h"
#include "support/state_files.h"
#include "support/temp_world.h"
#include "support/terminal_run.h"
#include "support/wine_mode.h"

using common::operator""_cp850;

namespace {

const std::string kBanner =
    Lines({"DATWACHT - Checkt den Ordner von Kazaa auf defekte Dateien.", BannerLine2()});

std::string Warning(bool deletes) {
  return Lines(
      {deletes ? std::string("ACHTUNG: Defekte Dateien werden unwiderbringlich gelöscht!"_cp850)
               : std::string("ACHTUNG: Defekte Dateien werden NICHT gelöscht!"_cp850)});
}

// What a run over a folder that does not exist shows.
std::string MissingFolderScreen(const std::string& scan_folder, bool deletes) {
  std::vector<std::string> lines = {"Verzeichnispfad: " + scan_folder, "", "Pfade:", scan_folder};
  for (const std::string& line : ScreenSummary({})) lines.push_back(line);
  return kBanner + Warning(deletes) + Lines(lines);
}

// Defective files where a listing or a "cd" gone astray would find them: the
// start folder, the roots of C: and E:.
void DefectiveEverywhere(TempWorld& world) {
  MakeStateFile(world.DriveC() + "/START/KAPUTT.DAT", "KAPUTT.AVI");
  MakeStateFile(world.DriveC() + "/KAPUTT.DAT", "KAPUTT.AVI");
  MakeStateFile(world.DriveE() + "/KAPUTT.DAT", "KAPUTT.AVI");
}

// The world but the log, which every run writes, and the time of the start
// folder that holds it.
HostSnapshot DrivesButLog(TempWorld& world) {
  HostSnapshot shot = SnapshotTree(world.root(), {}, true);
  shot.erase(world.DriveC() + "/START");
  shot.erase(world.DriveC() + "/START/datwacht.log");
  return shot;
}

struct SpellingCase {
  std::string name;
  std::vector<std::string> arguments;
  std::string parameter;  // as the refusal names it
  bool deletes;
};

void PrintTo(const SpellingCase& c, std::ostream* os) {
  *os << c.name;
}

class SwitchWordTest : public testing::TestWithParam<SpellingCase> {};

// "/help" and its kind are switches the program does not know: no command
// is run, no file made, and a script reads why on standard error too.
TEST_P(SwitchWordTest, EndsAsAnUnknownParameter) {
  const SpellingCase& c = GetParam();
  TempWorld world;
  DefectiveEverywhere(world);
  const HostSnapshot before = SnapshotTree(world.root(), {}, true);

  ProgramRun run = RunProgram(c.arguments, world.DriveC() + "/START");

  const std::string refusal = Lines({"Kommando-Parameter " + c.parameter + " nicht bekannt.",
                                     "Syntax: DATWACHT Part:\\Ordner [/nokill]"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, kBanner + Warning(c.deletes) + refusal);
  EXPECT_EQ(run.error_output, refusal);
  EXPECT_EQ(SnapshotChanges(before, SnapshotTree(world.root(), {}, true)),
            std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, SwitchWordTest,
    testing::Values(SpellingCase{"H", {"/h"}, "/H", true},
                    SpellingCase{"Help", {"/help"}, "/HELP", true},
                    SpellingCase{"Hilfe", {"/Hilfe"}, "/HILFE", true},
                    SpellingCase{"NoKil", {"/nokil"}, "/NOKIL", true},
                    SpellingCase{"NoKillTwice", {"/nokill", "/nokill"}, "/NOKILL", false},
                    SpellingCase{"SlashAlone", {"/"}, "/", true},
                    SpellingCase{"QuestionMarkBesideNoKill", {"/?", "/nokill"}, "/?", false},
                    SpellingCase{"HelpBeforeAFolder", {"/help", "E:\\KAZAA"}, "/HELP", true},
                    SpellingCase{"InQuotes", {"\"/help\""}, "/HELP", true}),
    [](const testing::TestParamInfo<SpellingCase>& info) { return info.param.name; });

// Where standard output and standard error are the same terminal, the
// refusal is shown once.
TEST(SwitchWordTerminalTest, ShowsTheRefusalOnce) {
  SKIP_UNDER_WINE("a pseudo-terminal, which Wine's console fills with its own escapes");
  SKIP_WITHOUT_TERMINAL();
  TempWorld world;
  TerminalRun run = RunInTerminal({"/help"}, world.DriveC() + "/START");
  EXPECT_EQ(run.status, 1);
  const std::string line = "Kommando-Parameter /HELP nicht bekannt.\r\n";
  const size_t found = run.output.find(line);
  ASSERT_NE(found, std::string::npos) << run.output;
  EXPECT_EQ(run.output.find(line, found + 1), std::string::npos) << run.output;
  EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 5) << run.output;
}

// A folder word with a stray double quote names no folder: nothing is
// listed or entered, and the run ends as for a folder that is not there.
TEST(StrayQuoteTest, NamesNoFolder) {
  const std::string words[] = {"E:\\KAZAA\"", "\"E:\\KAZAA", "E:\\KA\"ZAA"};
  for (const std::string& word : words) {
    SCOPED_TRACE(word);
    TempWorld world;
    DefectiveEverywhere(world);
    MakeStateFile(world.DriveE() + "/KAZAA/KAPUTT.DAT", "KAPUTT.AVI");
    const HostSnapshot before = DrivesButLog(world);

    ProgramRun run = RunProgram({word}, world.DriveC() + "/START");

    std::string scan_folder = word + "\\";
    for (char& c : scan_folder) c = char(toupper(c));
    EXPECT_EQ(run.status, 100);
    EXPECT_EQ(run.output, MissingFolderScreen(scan_folder, true));
    EXPECT_EQ(run.error_output, Lines({"DATWACHT: Ordner " + scan_folder + " gibt es nicht."}));
    EXPECT_EQ(SnapshotChanges(before, DrivesButLog(world)), std::vector<std::string>{});
    EXPECT_EQ(LogBody(world.DriveC() + "/START/datwacht.log"), Lines({""}) + Lines(LogSummary({})));
  }
}

struct AstrayCase {
  std::string name;
  std::string folder;  // below E:, listed by "dir" and holding a defective file
  std::string said;    // what the interpreter answers the "cd"
};

void PrintTo(const AstrayCase& c, std::ostream* os) {
  *os << c.name;
}

class CdAstrayTest : public testing::TestWithParam<AstrayCase> {};

// Quoted, "dir" lists the folder; unquoted, its "cd" is a pipe that runs
// nothing, or a redirection that enters E:\A, which holds a file of the same
// name too.
TEST_P(CdAstrayTest, EndsWith76BeforeTheFileIsOpened) {
  SKIP_UNDER_WINE("names with <, > or | are Linux-only");
  const AstrayCase& c = GetParam();
  TempWorld world;
  DefectiveEverywhere(world);
  MakeStateFile(world.DriveE() + "/" + c.folder + "/KAPUTT.DAT", "KAPUTT.AVI");
  MakeStateFile(world.DriveE() + "/A/KAPUTT.DAT", "KAPUTT.AVI");
  const HostSnapshot before = DrivesButLog(world);

  ProgramRun run = RunProgram({"E:\\" + c.folder}, world.DriveC() + "/START");

  EXPECT_EQ(run.status, 76);
  EXPECT_EQ(MaskAddress(run.output), kBanner + Warning(true) +
                                         Lines({"Verzeichnispfad: E:\\" + c.folder + "\\"}) +
                                         c.said + Report("Pfad nicht gefunden"));
  std::vector<std::string> changes = SnapshotChanges(before, DrivesButLog(world));
  // The work file stays, as after every failure.
  EXPECT_EQ(changes, std::vector<std::string>{"created " + world.DriveC() + "/START/datwacht.dum"});
}

INSTANTIATE_TEST_SUITE_P(
    Folders, CdAstrayTest,
    testing::Values(AstrayCase{"Pipe", "A|B", Lines({"Befehl oder Dateiname nicht gefunden."})},
                    AstrayCase{"Output", "A>B", ""}, AstrayCase{"Input", "A<B", ""}),
    [](const testing::TestParamInfo<AstrayCase>& info) { return info.param.name; });

}  // namespace
