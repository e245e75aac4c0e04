/*
 * Drives the built-in interpreter with real command lines against a temporary DOS world and
 * compares the exact bytes on the screen, the folders and files made on the host, and the errors
 * raised. Most tests hand a list of lines and expected outputs to one helper, which runs them in
 * order in the same world, so each step starts from the drive and folder the steps before it left.
 * Some restart the world halfway, to tell what lasts (drive links on the host) from what is
 * forgotten (the listed folder, a drive held only in memory). The last test swaps the captured
 * screen for a real pipe to break into a running listing.
 */
#include "platform/shell/command_shell.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "common/cp850.h"
#include "platform/run_end/break_flag.h"
#include "platform/world/console.h"
#include "platform/world/dos_world.h"
#include "support/captured_run.h"
#include "support/posix_process.h"
#include "support/temp_dos_world.h"
#include "support/test_helpers.h"

namespace shell {

using common::operator""_cp850;

namespace fs = std::filesystem;

namespace {

// A world with E:\KAZAA and C:\Long Folder Name, the screen captured as
// redirected bytes.
class CommandShellTest : public CapturedRun<> {
 protected:
  // song.dat gives "cd" a name that exists but is no folder.
  CommandShellTest() : start_(world_.DriveC() + "/START") {
    TempWorld::MakeFolder(world_.DriveE() + "/KAZAA");
    TempWorld::MakeFolder(world_.DriveC() + "/Long Folder Name");
    TempWorld::WriteFile(start_ + "/song.dat", "");
  }

  // What the line printed on the screen.
  std::string Run(const common::Text& line) {
    // Flushed before clearing, so that pending output of an earlier command is not counted as this
    // one's, and again afterwards, so that all of this one's has arrived. When the command raises,
    // the return is not reached and a test has to look at screen_ itself.
    world::FlushScreen();
    screen_.clear();
    CommandShell(line);
    world::FlushScreen();
    return screen_;
  }

  // A mismatch does not stop the list. One "cd" that goes wrong can therefore make later steps
  // fail too, so the first failure is the one to look at.
  void ExpectScreens(const std::vector<std::pair<common::Text, std::string>>& steps) {
    for (const auto& [line, shown] : steps) EXPECT_EQ(Run(line), shown) << line;
  }

  // The host path of C:\START, the folder the world starts in.
  std::string start_;
};

// Messages end in CR LF on the screen. Those with umlauts are passed in as CP850, where each
// umlaut is one byte.
std::string Shown(std::string_view text) {
  return std::string(text) + "\r\n";
}

// "cd E:\KAZAA" given on C: moves only the folder kept for E:, so "cd" still shows C:\START until
// "E:" switches over. The lines with ">nul" must take effect as well: E: stood at its root before
// them, and "cd E:" shows E:\KAZAA after them.
TEST_F(CommandShellTest, CdAndDriveSwitchesKeepOneDirectoryPerDrive) {
  ExpectScreens({
      {"cd", "C:\\START\r\n"},
      {"cd E:", "E:\\\r\n"},
      {"cd E:\\KAZAA", ""},
      {"cd e:", "E:\\KAZAA\r\n"},
      {"cd", "C:\\START\r\n"},
      {"E:", ""},
      {"cd", "E:\\KAZAA\r\n"},
      {"cd ..", ""},
      {"cd ..", ""},
      {"cd", "E:\\\r\n"},
      {"cd kazaa\\", ""},
      {"cd", "E:\\KAZAA\r\n"},
      {"cd\\", ""},
      {"cd", "E:\\\r\n"},
      {"c:", ""},
      {"cd..", ""},
      {"cd", "C:\\\r\n"},
      {"cd \"Long Folder Name\"", ""},
      {"chdir", "C:\\Long Folder Name\r\n"},
      {"CD \\LONGFO~1\\..\\start", ""},
      {"cd", "C:\\START\r\n"},
      {"cd nix", Shown("Ungültiges Verzeichnis"_cp850)},
      {"cd song.dat", Shown("Ungültiges Verzeichnis"_cp850)},
      {"cd Long Folder Name", "Zu viele Parameter - Folder\r\n"},
      {"cd q:", Shown("Ungültige Laufwerksangabe"_cp850)},
      {"cd q:\\x", Shown("Ungültige Laufwerksangabe"_cp850)},
      {"Q:", Shown("Ungültige Laufwerksangabe"_cp850)},
      {"cd nix >nul", ""},
      {"E: >nul", ""},
      {"cd E:\\KAZAA\\ >nul", ""},
      {"C: >nul", ""},
      {"cd C:\\START >nul", ""},
      {"cd E:", "E:\\KAZAA\r\n"},
      {"cd", "C:\\START\r\n"},
  });
}

// The same line again, from another folder, after the folders changed, and
// among more lines than are kept taken apart.
TEST_F(CommandShellTest, ACdLineGivenAgainGoesWhereItLeadsNow) {
  // "cd kazaa" fails at first, then leads to C:\START\kazaa once "md" made it, then to E:\KAZAA
  // from the root of E:, so neither a remembered failure nor a remembered target may be reused.
  const std::string invalid = Shown("Ungültiges Verzeichnis"_cp850);
  ExpectScreens({
      {"cd kazaa", invalid},
      {"md kazaa", ""},
      {"cd kazaa", ""},
      {"cd", "C:\\START\\kazaa\r\n"},
      {"cd ..", ""},
      {"E:", ""},
      {"cd kazaa", ""},
      {"cd", "E:\\KAZAA\r\n"},
      {"cd \\", ""},
      {"C:", ""},
      {"cd kazaa", ""},
      {"cd \\", ""},
      {"cd START", ""},
      {"cd kazaa >nul", ""},
      {"cd ..", ""},
      {"cd kazaa >nul", ""},
      {"cd", "C:\\START\\kazaa\r\n"},
      {"cd ..", ""},
  });
  // The folder goes away on the host, not through a command, so the world has to be told of it.
  fs::remove(start_ + "/kazaa");
  world::NoteFileDeleted(start_ + "/kazaa");
  // With ">nul" the failure is silent; only the following "cd", still at C:\START, shows that the
  // line led nowhere.
  EXPECT_EQ(Run("cd kazaa >nul"), "");
  EXPECT_EQ(Run("cd"), "C:\\START\r\n");
  EXPECT_EQ(Run("cd kazaa"), invalid);
}

// The names are CP850 bytes, \x94 for ö and \xE1 for ß. The literals are split before the "e"
// because a hex escape takes in every hex digit that follows, and "e" is one. "md NEU" fails
// because Neu differs only in case.
TEST_F(CommandShellTest, MdMakesOneFolderWithAUtf8Name) {
  ExpectScreens({
      {"md Neu", ""},
      {"mkdir \"Gr\x94\xE1"
       "e Ordner\"",
       ""},
      {"md NEU", Shown("Verzeichnis kann nicht erstellt werden"_cp850)},
      {"md a b", "Zu viele Parameter - b\r\n"},
      {"md", "Erforderlicher Parameter fehlt\r\n"},
      {"mkdir  >nul", ""},
      {"md nix\\x", Shown("Verzeichnis kann nicht erstellt werden"_cp850)},
      {"md a*b", Shown("Verzeichnis kann nicht erstellt werden"_cp850)},
      {"md q:\\a", Shown("Ungültige Laufwerksangabe"_cp850)},
      {"md neu\\Tief", ""},
      {"md ..\\..\\..\\Oben >nul", ""},
      {"cd \"gr\x94\xE1"
       "e ordner\"",
       ""},
      {"cd",
       "C:\\START\\Gr\x94\xE1"
       "e Ordner\r\n"},
  });
  // "md neu\Tief" went into the existing Neu, whatever the case it was typed in.
  EXPECT_TRUE(fs::is_directory(start_ + "/Neu/Tief"));
  EXPECT_TRUE(fs::is_directory(start_ + "/Gr\xC3\xB6\xC3\x9F"
                                        "e Ordner"));
  // Three ".." from C:\START are more than there are levels; the path stops at the root of C:.
  EXPECT_TRUE(fs::is_directory(world_.DriveC() + "/Oben"));
  // "md a b" is refused as a whole, without making the first folder.
  EXPECT_FALSE(TempWorld::Exists(start_ + "/a"));
  EXPECT_FALSE(TempWorld::Exists(start_ + "/b"));
}

// A letter already in use is refused, be it C: or the X: just made, and so is a target folder that
// does not exist.
TEST_F(CommandShellTest, SubstMakesALastingDriveLinkForAFreeLetter) {
  std::string devices = world_.Prefix() + "/dosdevices";
  ExpectScreens({
      {"subst X: E:\\", ""},
      {"cd X:\\KAZAA", ""},
      {"X:", ""},
      {"cd", "X:\\KAZAA\r\n"},
      {"C:", ""},
      {"subst C: E:\\", Shown("Ungültiger Parameter - C:"_cp850)},
      {"subst X: C:\\", Shown("Ungültiger Parameter - X:"_cp850)},
      {"subst 1: E:\\", Shown("Ungültiger Parameter - 1:"_cp850)},
      {"subst Y: E:\\NIX", "Pfad nicht gefunden - E:\\NIX\r\n"},
      {"subst Y: /D", Shown("Ungültiger Parameter - /D"_cp850)},
      {"subst Y:", "Falsche Anzahl von Parametern\r\n"},
      {"subst K: E:\\KAZAA\\ >nul", ""},
  });
  EXPECT_EQ(fs::read_symlink(devices + "/x:"), world_.DriveE());
  EXPECT_EQ(fs::read_symlink(devices + "/k:"), world_.DriveE() + "/KAZAA");
  EXPECT_FALSE(TempWorld::Exists(devices + "/y:"));
  EXPECT_EQ(TempDosWorld::HostPath("C:\\"), world_.DriveC());
  // The restarted world finds X: again through its link in dosdevices.
  world::StartDosWorld();
  EXPECT_EQ(TempDosWorld::HostPath("X:\\KAZAA"), world_.DriveE() + "/KAZAA");
}

// Here the new drive is no lasting link, so the next world does not know E:. The "." is resolved
// when "subst" runs: E: stays on the drive_e folder after the current folder has changed.
TEST_F(CommandShellTest, WithTheBuiltInMapSubstHoldsForTheRun) {
  SavedVariable home("HOME");
  setenv("HOME", world_.root().c_str(), 1);
  unsetenv("WINEPREFIX");
  world::StartDosWorld();
  ExpectScreens({
      {"cd ..\\..\\drive_e", ""},
      {"subst E: .", ""},
      {"E:", ""},
      {"cd KAZAA", ""},
      {"cd", "E:\\KAZAA\r\n"},
  });
  EXPECT_EQ(TempDosWorld::HostPath("E:\\KAZAA"), world_.DriveE() + "/KAZAA");
  world::StartDosWorld();
  EXPECT_EQ(Run("E:"), Shown("Ungültige Laufwerksangabe"_cp850));
}

// "net" is known only with "use". A pipe sign or a program's path makes the line an unknown
// command, while a blank line does nothing and prints nothing.
TEST_F(CommandShellTest, NetUseFindsNoConnectionAndOtherCommandsAreUnknown) {
  const std::string unknown = "Befehl oder Dateiname nicht gefunden.\r\n";
  ExpectScreens({
      {"net use D: /DELETE", "Die Netzwerkverbindung konnte nicht gefunden werden.\r\n"},
      {"NET USE D: /DELETE >nul", ""},
      {"net use", ""},
      {"net view", unknown},
      {"D:", Shown("Ungültige Laufwerksangabe"_cp850)},
      {"format c:", unknown},
      {"E:\\foo", unknown},
      {"\\COMMAND.COM", unknown},
      {"dir | more", unknown},
      {"", ""},
      {"   ", ""},
  });
}

// Error messages follow the redirection too, as err.txt shows. NUL swallows the output with an
// extension or behind a folder that does not exist, and no file is made. If the target cannot be
// created, that message goes to the screen.
TEST_F(CommandShellTest, RedirectionWritesCp850WithCrLfOrNothing) {
  ExpectScreens({
      {"cd >out.txt", ""},
      {"cd>o2.txt", ""},
      {"cd > \"o 3.txt\"", ""},
      {"cd >>out.txt", ""},
      {"cd nix >err.txt", ""},
      {"cd >C:\\NIX\\NUL", ""},
      {"cd >nul.txt", ""},
      {"cd >NUL", ""},
      {"cd >nix\\out.txt", "Fehler beim Anlegen der Datei\r\n"},
      {"cd >*.txt", "Fehler beim Anlegen der Datei\r\n"},
      {"md Gr\x94\xE1"
       "e",
       ""},
      {"cd Gr\x94\xE1"
       "e",
       ""},
      {"cd >..\\cp.txt", ""},
  });
  // ">" wrote the first line and ">>" added the second.
  EXPECT_EQ(TempWorld::ReadFile(start_ + "/out.txt"), "C:\\START\r\nC:\\START\r\n");
  EXPECT_EQ(TempWorld::ReadFile(start_ + "/o2.txt"), "C:\\START\r\n");
  EXPECT_EQ(TempWorld::ReadFile(start_ + "/o 3.txt"), "C:\\START\r\n");
  EXPECT_EQ(TempWorld::ReadFile(start_ + "/err.txt"), Shown("Ungültiges Verzeichnis"_cp850));
  EXPECT_EQ(TempWorld::ReadFile(start_ + "/cp.txt"),
            "C:\\START\\Gr\x94\xE1"
            "e\r\n");
  EXPECT_FALSE(TempWorld::Exists(start_ + "/nul.txt"));
  EXPECT_FALSE(TempWorld::Exists(start_ + "/NUL"));
  EXPECT_FALSE(TempWorld::Exists(world_.DriveC() + "/NIX"));

  // A refused redirection must leave the old content as it was, not emptied.
  TempWorld::WriteFile(start_ + "/locked.txt", "old");
  chmod((start_ + "/locked.txt").c_str(), 0444);
  EXPECT_EQ(Run("cd >C:\\START\\locked.txt"), "Fehler beim Anlegen der Datei\r\n");
  EXPECT_EQ(TempWorld::ReadFile(start_ + "/locked.txt"), "old");
}

TEST_F(CommandShellTest, ALineOfMoreThan124BytesEndsTheRunWith5) {
  std::vector<common::Text> recorded;
  RecordCommands(&recorded);
  // 3 + 121 = 124 bytes, the longest line allowed. It runs and fails only as a "cd" to a missing
  // folder; one more "A" raises 5.
  common::Text longest = "cd " + std::string(121, 'A');
  EXPECT_EQ(ErrorOf([&] { Run(longest); }), 0);
  EXPECT_EQ(screen_, Shown("Ungültiges Verzeichnis"_cp850));
  EXPECT_EQ(ErrorOf([&] { Run(longest + "A"); }), 5);
  RecordCommands(nullptr);
  // The line that was too long is not recorded, so the length is checked first.
  EXPECT_EQ(recorded, std::vector<common::Text>{longest});
}

TEST_F(CommandShellTest, RecordedLinesStillRun) {
  std::vector<common::Text> recorded;
  RecordCommands(&recorded);
  Run("md Neu");
  // Recording has to stop before `recorded` goes out of scope, as the interpreter keeps a pointer
  // to it.
  RecordCommands(nullptr);
  Run("md Alt");
  EXPECT_EQ(recorded, std::vector<common::Text>{"md Neu"});
  EXPECT_TRUE(fs::is_directory(start_ + "/Neu"));
  EXPECT_TRUE(fs::is_directory(start_ + "/Alt"));
}

// A new world has listed no folder, not even the one the last world's "dir"
// listed and the new one starts in.
TEST_F(CommandShellTest, ANewWorldKeepsNothingOfTheListingBefore) {
  // A listing sent to nul still counts as the last "dir".
  Run("dir >nul");
  EXPECT_TRUE(InListedFolder());
  world::StartDosWorld();
  EXPECT_FALSE(InListedFolder());
}

// One value of COMSPEC and the error a command then raises, 0 for none.
struct ComspecCase {
  const char* value;  // nullptr: unset
  int error;
};

class ComspecTest : public CommandShellTest, public testing::WithParamInterface<ComspecCase> {};

TEST_P(ComspecTest, OnlyCommandComSelectsTheBuiltInInterpreter) {
  SavedVariable comspec("COMSPEC");
  if (GetParam().value)
    setenv("COMSPEC", GetParam().value, 1);
  else
    unsetenv("COMSPEC");
  // COMSPEC is read when the world starts.
  world::StartDosWorld();
  // The error comes before the command does anything, so the folder exists exactly when no error
  // was raised.
  EXPECT_EQ(ErrorOf([&] { Run("md Neu"); }), GetParam().error);
  EXPECT_EQ(fs::is_directory(start_ + "/Neu"), GetParam().error == 0);
}

// A run's interpreter is the one it started with, whatever becomes of
// COMSPEC later.
TEST_F(CommandShellTest, ComspecCountsAsItWasWhenTheWorldStarted) {
  SavedVariable comspec("COMSPEC");
  unsetenv("COMSPEC");
  world::StartDosWorld();
  setenv("COMSPEC", "/bin/sh", 1);
  EXPECT_EQ(ErrorOf([&] { Run("md Neu"); }), 0);
  EXPECT_TRUE(fs::is_directory(start_ + "/Neu"));

  // The other way round: /bin/sh is still set as this world starts, and unsetting it afterwards
  // does not help.
  world::StartDosWorld();
  unsetenv("COMSPEC");
  EXPECT_EQ(ErrorOf([&] { Run("md Alt"); }), 5);
  EXPECT_FALSE(fs::is_directory(start_ + "/Alt"));
}

// What counts is the last part of the path, in any case and after either kind of slash. An empty
// value is like none, and COMMAND.COM.EXE is another program.
INSTANTIATE_TEST_SUITE_P(
    Values, ComspecTest,
    testing::Values(ComspecCase{nullptr, 0}, ComspecCase{"", 0}, ComspecCase{"C:\\COMMAND.COM", 0},
                    ComspecCase{"c:\\windows\\command.com", 0},
                    ComspecCase{"/usr/lib/dos/Command.Com", 0}, ComspecCase{"COMMAND.COM", 0},
                    ComspecCase{"C:\\WINDOWS\\CMD.EXE", 5}, ComspecCase{"/bin/sh", 5},
                    ComspecCase{"C:\\COMMAND.COM.EXE", 5}));

// A listing into a pipe that nobody reads yet: the command is surely still
// running when Ctrl+C comes.
// The screen is a pipe the test reads: the command waits in its output
// until the test has asked for the break.
TEST_F(CommandShellTest, CtrlCDuringACommandCutsItShortAndEndsTheRunAfterIt) {
  // Each line takes at least 63 bytes: 44 before the long name, 17 or more for the name, and CR
  // LF. The whole listing is thus over 180,000 bytes, more than a Linux pipe holds by default, so
  // the command has to wait for the reader.
  for (int i = 0; i < 3000; ++i)
    TempWorld::WriteFile(world_.DriveE() + "/KAZAA/file number " + std::to_string(i) + ".dat", "");
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  std::string received;
  std::thread reader([&] {
    char buffer[4096];
    bool asked = false;
    for (ssize_t got; (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
      if (!asked) run_end::RequestBreak();
      asked = true;
      received.append(buffer, size_t(got));
    }
    close(pipe_ends[0]);
  });
  // Without the capture the screen goes to standard output, which is turned into the pipe below.
  // Flushing first keeps text already buffered out of the pipe.
  world::CaptureScreen(nullptr);
  fflush(stdout);
  const int screen = dup(STDOUT_FILENO);
  dup2(pipe_ends[1], STDOUT_FILENO);
  // Standard output is now the only write end. Putting the old one back closes it, which ends the
  // reader's loop; with another copy open, join() would wait forever.
  close(pipe_ends[1]);
  CommandShell("dir E:\\KAZAA");
  world::FlushScreen();
  dup2(screen, STDOUT_FILENO);
  close(screen);
  reader.join();
  world::CaptureScreen(&screen_);
  EXPECT_FALSE(run_end::CommandBreakRequested());
  // The break does not throw out of the command it cut short; the next command raises it.
  EXPECT_THROW(CommandShell("cd \\"), run_end::RunInterrupted);
  EXPECT_GT(received.size(), 0u);
  // The closing count of files was never reached, and the size stays below that of a full listing.
  EXPECT_EQ(received.find("Datei(en)"), std::string::npos);
  EXPECT_LT(received.size(), 3000u * 60);
}

}  // namespace

}  // namespace shell
