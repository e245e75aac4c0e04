#include "app/start_up.h"

#include <gtest/gtest.h>

#include "common/cp850.h"
#include "platform/console.h"
#include "platform/run_time_error.h"

namespace {

const std::string kBanner =
    "DATWACHT - Checkt den Ordner von Kazaa auf defekte Dateien.\r\n"
    "Freie Linux-Fassung, Version 1.03 vom 10. Maerz 2003.\r\n";
const std::string kDeletes =
    std::string("ACHTUNG: Defekte Dateien werden unwiderbringlich gel\x94scht!\r\n");
const std::string kKeeps = std::string("ACHTUNG: Defekte Dateien werden NICHT gel\x94scht!\r\n");
const std::string kSyntax = "Syntax: DATWACHT Part:\\Ordner [/nokill]\r\n";

struct StartUpCase {
  std::string tail;
  std::string screen_after_banner;
  std::string scan_folder;
  std::string folder_drive;
  bool delete_mode;
  int ended_with;  // -1: the run goes on
};

class StartUpTest : public testing::TestWithParam<StartUpCase> {};

TEST_P(StartUpTest, FixesSettingsAndPrintsLines) {
  const StartUpCase& c = GetParam();
  std::string screen;
  CaptureScreen(&screen);
  RunSettings run;
  int ended = -1;
  try {
    StartUp(run, c.tail);
  } catch (const RunEnded& end) {
    ended = end.status;
  }
  CaptureScreen(nullptr);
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
        StartUpCase{"\"e:\\my files\"",
                    kDeletes + "Kommando-Parameter FILES\" nicht bekannt.\r\n" + kSyntax, "", "",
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

TEST(MakeCommandTailTest, JoinsArgumentsAndConvertsToCodePage850) {
  EXPECT_EQ(MakeCommandTail({}), "");
  EXPECT_EQ(MakeCommandTail({"e:\\kazaa", "/nokill"}), "e:\\kazaa /nokill");
  EXPECT_EQ(MakeCommandTail({"e:\\m\xC3\xBCsik"}), "e:\\m\x81sik");
  // The euro sign is not in code page 850.
  EXPECT_EQ(MakeCommandTail({"\xE2\x82\xAC"}), "?");
}

}  // namespace
