#include "app/start_up.h"

#include <gtest/gtest.h>

#include "common/cp850.h"
#include "platform/run_end/run_time_error.h"
#include "platform/world/console.h"

namespace app {

namespace {

#ifdef _WIN32
// A macro and not a constant, so that the compiler can join it with the string literals around it
// in kBanner.
#define EDITION "Freie Windows-Fassung"
#else
#define EDITION "Freie Linux-Fassung"
#endif
const std::string kBanner =
    "DATWACHT - Checkt den Ordner von Kazaa auf defekte Dateien.\r\n" EDITION
    ", Version 1.03 vom 10. Maerz 2003.\r\n";
// \x94 is the o umlaut in code page 850. A hex escape runs on over following hex digits, so it is
// only ended here because "s" is none; before a letter from a to f the literal would have to be
// split.
const std::string kDeletes =
    std::string("ACHTUNG: Defekte Dateien werden unwiderbringlich gel\x94scht!\r\n");
const std::string kKeeps = std::string("ACHTUNG: Defekte Dateien werden NICHT gel\x94scht!\r\n");
const std::string kSyntax = "Syntax: DATWACHT Part:\\Ordner [/nokill]\r\n";

// What start-up shows for `tail`; `ended` gets the status it ended with, or
// stays -1 when the run goes on. A command line refused (status 1) has its
// lines on standard error too, and only those: the screen ends with them.
std::string StartUpScreen(common::RunSettings& run, const std::string& tail, int* ended) {
  std::string screen, errors;
  world::CaptureScreen(&screen);
  world::CaptureErrorOutput(&errors);
  try {
    StartUp(run, tail);
  } catch (const run_end::RunEnded& end) {
    *ended = end.status;
  }
  world::CaptureErrorOutput(nullptr);
  world::CaptureScreen(nullptr);
  EXPECT_EQ(errors.empty(), *ended != 1) << errors;
  EXPECT_TRUE(screen.ends_with(errors)) << errors;
  return screen;
}

struct StartUpCase {
  std::string tail;
  std::string screen_after_banner;
  // This and the two expectations after it go unchecked in rows with an exit status.
  std::string scan_folder;
  std::string folder_drive;
  bool delete_mode;
  int ended_with;  // -1: the run goes on
};

class StartUpTest : public testing::TestWithParam<StartUpCase> {};

TEST_P(StartUpTest, FixesSettingsAndPrintsLines) {
  const StartUpCase& c = GetParam();
  common::RunSettings run;
  int ended = -1;
  const std::string screen = StartUpScreen(run, c.tail, &ended);
  EXPECT_EQ(screen, kBanner + c.screen_after_banner);
  EXPECT_EQ(ended, c.ended_with);
  if (ended < 0) {
    EXPECT_EQ(run.ScanFolder, c.scan_folder);
    EXPECT_EQ(run.FolderDrive, c.folder_drive);
    EXPECT_EQ(run.DeleteMode, c.delete_mode);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tails, StartUpTest,
    testing::Values(
        StartUpCase{"", kDeletes + "Verzeichnispfad: \\\r\n", "\\", "", true, -1},
        StartUpCase{"/nokill", kKeeps + "Verzeichnispfad: \\\r\n", "\\", "", false, -1},
        StartUpCase{"/NOKILL", kKeeps + "Verzeichnispfad: \\\r\n", "\\", "", false, -1},
        StartUpCase{"e:\\kazaa", kDeletes + "Verzeichnispfad: E:\\KAZAA\\\r\n", "E:\\KAZAA\\",
                    "E:", true, -1},
        StartUpCase{"e:\\kazaa\\", kDeletes + "Verzeichnispfad: E:\\KAZAA\\\r\n", "E:\\KAZAA\\",
                    "E:", true, -1},
        StartUpCase{"E:", kDeletes + "Verzeichnispfad: E:\\\r\n", "E:\\", "E:", true, -1},
        StartUpCase{"E:KAZAA", kDeletes + "Verzeichnispfad: E:KAZAA\\\r\n", "E:KAZAA\\", "E:", true,
                    -1},
        StartUpCase{"KAZAA", kDeletes + "Verzeichnispfad: KAZAA\\\r\n", "KAZAA\\", "", true, -1},
        StartUpCase{"/NoKill e:\\kazaa", kKeeps + "Verzeichnispfad: E:\\KAZAA\\\r\n", "E:\\KAZAA\\",
                    "E:", false, -1},
        StartUpCase{"e:\\kazaa /nokill", kKeeps + "Verzeichnispfad: E:\\KAZAA\\\r\n", "E:\\KAZAA\\",
                    "E:", false, -1},
        StartUpCase{"e:\\kazaa/nokill", kKeeps + "Verzeichnispfad: E:\\KAZAA\\\r\n", "E:\\KAZAA\\",
                    "E:", false, -1},
        StartUpCase{"   e:\\kazaa ", kDeletes + "Verzeichnispfad: E:\\KAZAA\\\r\n", "E:\\KAZAA\\",
                    "E:", true, -1},
        StartUpCase{"e:\\kazaa foo",
                    kDeletes + "Kommando-Parameter FOO nicht bekannt.\r\n" + kSyntax, "", "", true,
                    1},
        StartUpCase{"e:\\kazaa  /nokill",
                    kKeeps + "Kommando-Parameter   nicht bekannt.\r\n" + kSyntax, "", "", false, 1},
        StartUpCase{"e:\\kazaa /nokill /nokill",
                    kKeeps + "Kommando-Parameter  /NOKILL nicht bekannt.\r\n" + kSyntax, "", "",
                    false, 1},
        StartUpCase{"e:\\kazaa  ", kDeletes + "Kommando-Parameter   nicht bekannt.\r\n" + kSyntax,
                    "", "", true, 1},
        StartUpCase{"e:\\my files",
                    kDeletes + "Kommando-Parameter FILES nicht bekannt.\r\n" + kSyntax, "", "",
                    true, 1},
        // A tab is part of the folder (a redirected screen shows it as "?");
        // CR and NUL end the tail.
        StartUpCase{"e:\\a\tb", kDeletes + "Verzeichnispfad: E:\\A?B\\\r\n", "E:\\A\tB\\",
                    "E:", true, -1},
        StartUpCase{std::string("e:\\kazaa\r foo"), kDeletes + "Verzeichnispfad: E:\\KAZAA\\\r\n",
                    "E:\\KAZAA\\", "E:", true, -1},
        StartUpCase{std::string("e:\\k\0 foo", 9), kDeletes + "Verzeichnispfad: E:\\K\\\r\n",
                    "E:\\K\\", "E:", true, -1},
        // Umlauts stay as they are; only a-z is upper-cased.
        StartUpCase{"e:\\m\x81sik", kDeletes + "Verzeichnispfad: E:\\M\x81SIK\\\r\n",
                    "E:\\M\x81SIK\\", "E:", true, -1}));

// A folder in double quotes is one word, blanks included; unquoted, or with
// no closing quote, the first blank ends it as ever.
INSTANTIATE_TEST_SUITE_P(
    QuotedFolders, StartUpTest,
    testing::Values(
        StartUpCase{"\"e:\\my files\"", kDeletes + "Verzeichnispfad: E:\\MY FILES\\\r\n",
                    "E:\\MY FILES\\", "E:", true, -1},
        StartUpCase{"\"c:\\programme\\kazaa\\my shared folder\" /nokill",
                    kKeeps + "Verzeichnispfad: C:\\PROGRAMME\\KAZAA\\MY SHARED FOLDER\\\r\n",
                    "C:\\PROGRAMME\\KAZAA\\MY SHARED FOLDER\\", "C:", false, -1},
        StartUpCase{"/nokill \"e:\\my files\\\"", kKeeps + "Verzeichnispfad: E:\\MY FILES\\\r\n",
                    "E:\\MY FILES\\", "E:", false, -1},
        StartUpCase{"\"E:\\KAZAA\"", kDeletes + "Verzeichnispfad: E:\\KAZAA\\\r\n", "E:\\KAZAA\\",
                    "E:", true, -1},
        StartUpCase{"\"my files\"", kDeletes + "Verzeichnispfad: MY FILES\\\r\n", "MY FILES\\", "",
                    true, -1},
        StartUpCase{"\"\"", kDeletes + "Verzeichnispfad: \\\r\n", "\\", "", true, -1},
        // One blank after the closing quote is accepted, as after a folder.
        StartUpCase{"\"e:\\my files\" ", kDeletes + "Verzeichnispfad: E:\\MY FILES\\\r\n",
                    "E:\\MY FILES\\", "E:", true, -1},
        StartUpCase{"\"e:\\my files\"  ",
                    kDeletes + "Kommando-Parameter   nicht bekannt.\r\n" + kSyntax, "", "", true,
                    1},
        StartUpCase{"\"e:\\my files\" x",
                    kDeletes + "Kommando-Parameter X nicht bekannt.\r\n" + kSyntax, "", "", true,
                    1},
        StartUpCase{"\"e:\\my files\"x",
                    kDeletes + "Kommando-Parameter X nicht bekannt.\r\n" + kSyntax, "", "", true,
                    1},
        StartUpCase{"\"e:\\my files",
                    kDeletes + "Kommando-Parameter FILES nicht bekannt.\r\n" + kSyntax, "", "",
                    true, 1},
        // A stray quote is part of the folder, which then names none.
        StartUpCase{"e:\\kazaa\"", kDeletes + "Verzeichnispfad: E:\\KAZAA\"\\\r\n", "E:\\KAZAA\"\\",
                    "E:", true, -1},
        StartUpCase{"\"e:\\kazaa", kDeletes + "Verzeichnispfad: \"E:\\KAZAA\\\r\n", "\"E:\\KAZAA\\",
                    "", true, -1}));

// A word that begins with "/" is a switch, not a folder, also in quotes, and
// reported before anything after it.
INSTANTIATE_TEST_SUITE_P(
    Switches, StartUpTest,
    testing::Values(
        StartUpCase{"/help", kDeletes + "Kommando-Parameter /HELP nicht bekannt.\r\n" + kSyntax, "",
                    "", true, 1},
        StartUpCase{"/Hilfe", kDeletes + "Kommando-Parameter /HILFE nicht bekannt.\r\n" + kSyntax,
                    "", "", true, 1},
        StartUpCase{"/", kDeletes + "Kommando-Parameter / nicht bekannt.\r\n" + kSyntax, "", "",
                    true, 1},
        StartUpCase{"/h /nokill", kKeeps + "Kommando-Parameter /H nicht bekannt.\r\n" + kSyntax, "",
                    "", false, 1},
        StartUpCase{"/nokill /nokill",
                    kKeeps + "Kommando-Parameter /NOKILL nicht bekannt.\r\n" + kSyntax, "", "",
                    false, 1},
        StartUpCase{"\"/help\"", kDeletes + "Kommando-Parameter /HELP nicht bekannt.\r\n" + kSyntax,
                    "", "", true, 1},
        StartUpCase{"/help e:\\kazaa",
                    kDeletes + "Kommando-Parameter /HELP nicht bekannt.\r\n" + kSyntax, "", "",
                    true, 1},
        // Only a word that begins with it: a slash further on stays part of
        // the folder.
        StartUpCase{"e:/kazaa", kDeletes + "Verzeichnispfad: E:/KAZAA\\\r\n", "E:/KAZAA\\",
                    "E:", true, -1},
        StartUpCase{"\\kazaa", kDeletes + "Verzeichnispfad: \\KAZAA\\\r\n", "\\KAZAA\\", "", true,
                    -1}));

// The newer options: found anywhere in any letter case like /nokill, each
// taken with one blank before it, so that they combine in any order.
struct OptionCase {
  std::string tail;
  std::string warning;  // the line after the banner
  // Also the value expected in TestRun when the run goes on.
  bool test_line;       // the test run's line follows it
  std::string scan_folder;
  bool delete_mode;
  // Expected even in rows that keep every file: /nokill and /test change the warning and
  // DeleteMode, but the folder is still stored.
  std::string move_folder;
  int ended_with;  // -1: the run goes on
};

class OptionTest : public testing::TestWithParam<OptionCase> {};

const std::string kTestRun =
    "TESTLAUF: Nichts wird gel\x94scht, verschoben oder angelegt; datwacht.log bleibt, wie es "
    "ist.\r\n";
// The folder is shown upper-cased and with the backslash StartUp adds, whichever way the row
// spells it.
const std::string kMoves = "ACHTUNG: Defekte Dateien werden nach Q:\\QUARANT\\ verschoben!\r\n";

TEST_P(OptionTest, FixesTheOptions) {
  const OptionCase& c = GetParam();
  common::RunSettings run;
  int ended = -1;
  const std::string screen = StartUpScreen(run, c.tail, &ended);
  EXPECT_EQ(ended, c.ended_with);
  ASSERT_TRUE(screen.starts_with(kBanner + c.warning + (c.test_line ? kTestRun : ""))) << screen;
  if (ended < 0) {
    EXPECT_TRUE(screen.ends_with("Verzeichnispfad: " + c.scan_folder + "\r\n")) << screen;
    EXPECT_EQ(run.ScanFolder, c.scan_folder);
    EXPECT_EQ(run.DeleteMode, c.delete_mode);
    EXPECT_EQ(run.TestRun, c.test_line);
    EXPECT_EQ(run.MoveFolder, c.move_folder);
  }
}

// /nokill is taken out first, then /test, then /move:, whatever their order in the tail. For
// "e:\kazaa /test /nokill" the steps leave "E:\KAZAA /TEST " and then "E:\KAZAA ", whose rest is
// empty. With /test given twice, the second stays as the rest; that row has the test run's line
// inside `warning`, because the refusal must follow it, and so leaves test_line false. In "/move:
// x" the folder ends at the blank at once and is empty, which is refused before any warning line
// is shown.
INSTANTIATE_TEST_SUITE_P(
    Tails, OptionTest,
    testing::Values(
        OptionCase{"e:\\kazaa /test", kKeeps, true, "E:\\KAZAA\\", false, "", -1},
        OptionCase{"/TeSt e:\\kazaa", kKeeps, true, "E:\\KAZAA\\", false, "", -1},
        OptionCase{"e:\\kazaa/test", kKeeps, true, "E:\\KAZAA\\", false, "", -1},
        OptionCase{"e:\\kazaa /test /nokill", kKeeps, true, "E:\\KAZAA\\", false, "", -1},
        OptionCase{"e:\\kazaa /nokill /test", kKeeps, true, "E:\\KAZAA\\", false, "", -1},
        OptionCase{"e:\\kazaa /move:q:\\quarant", kMoves, false, "E:\\KAZAA\\", true,
                   "Q:\\QUARANT\\", -1},
        OptionCase{"/MOVE:Q:\\QUARANT\\ e:\\kazaa", kMoves, false, "E:\\KAZAA\\", true,
                   "Q:\\QUARANT\\", -1},
        OptionCase{"e:\\kazaa /move:q:\\quarant /test /nokill", kKeeps, true, "E:\\KAZAA\\", false,
                   "Q:\\QUARANT\\", -1},
        OptionCase{"e:\\kazaa /nokill /move:q:\\quarant", kKeeps, false, "E:\\KAZAA\\", false,
                   "Q:\\QUARANT\\", -1},
        // A relative folder stays as given until the world has started.
        OptionCase{"e:\\kazaa /move:alt",
                   "ACHTUNG: Defekte Dateien werden nach ALT\\ verschoben!\r\n", false,
                   "E:\\KAZAA\\", true, "ALT\\", -1},
        // Only the first of each is taken.
        OptionCase{"e:\\kazaa /test /test",
                   kKeeps + kTestRun + "Kommando-Parameter /TEST nicht bekannt.\r\n", false, "",
                   false, "", 1},
        OptionCase{"e:\\kazaa /move: x", "Nach /move: fehlt der Zielordner.\r\n", false, "", true,
                   "", 1}));

// Letter case is kept here; StartUp does the upper-casing. No arguments give an empty tail, which
// StartUp turns into the folder "\". The u umlaut goes from two UTF-8 bytes to the single byte
// \x81, and the three bytes of the euro sign become one "?".
TEST(MakeCommandTailTest, JoinsArgumentsAndConvertsToCodePage850) {
  EXPECT_EQ(MakeCommandTail({}), "");
  EXPECT_EQ(MakeCommandTail({"e:\\kazaa", "/nokill"}), "e:\\kazaa /nokill");
  EXPECT_EQ(MakeCommandTail({"e:\\m\xC3\xBCsik"}), "e:\\m\x81sik");
  // The euro sign is not in code page 850.
  EXPECT_EQ(MakeCommandTail({"\xE2\x82\xAC"}), "?");
}

// A word with a blank inside is quoted, so that it stays one folder; a word
// that a blank would not have split, or that was never read as one folder,
// is joined as it is.
TEST(MakeCommandTailTest, QuotesAWordThatABlankWouldSplit) {
  const struct {
    std::vector<std::string_view> arguments;
    common::Text tail;
  } cases[] = {
      {{"C:\\My Shared Folder"}, "\"C:\\My Shared Folder\""},
      {{"E:\\M\xC3\xBCll Ordner", "/nokill"}, "\"E:\\M\x81ll Ordner\" /nokill"},
      {{" E:\\My Files  "}, " \"E:\\My Files\"  "},
      {{" E:\\KAZAA "}, " E:\\KAZAA "},
      {{"E:\\KAZAA /nokill"}, "E:\\KAZAA /nokill"},
      {{"E:\\KAZAA /MOVE:Q:\\"}, "E:\\KAZAA /MOVE:Q:\\"},
      {{"E:\\KAZAA/Test x"}, "E:\\KAZAA/Test x"},
      {{"\"E:\\My Files\""}, "\"E:\\My Files\""},
      {{"E:\\KAZAA\r x"}, "E:\\KAZAA\r x"},
      {{" "}, " "},
  };
  for (const auto& c : cases) EXPECT_EQ(MakeCommandTail(c.arguments), c.tail);
}

}  // namespace

}  // namespace app
