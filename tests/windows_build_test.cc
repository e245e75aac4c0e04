// What only the Windows build under Wine can show: the same screen, log and
// deletions as the Linux build on the same folder (names Win32 would take
// for others among them), a subst that the other
// programs of the session see, and a state file that another Windows
// program holds kept with error 70. On Linux alone there is nothing to
// compare, so these run under Wine only (scripts/wine-scenarios.sh).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/run_program.h"
#include "support/run_texts.h"
#include "support/state_files.h"
#include "support/temp_world.h"
#include "support/wine_mode.h"

namespace {

namespace fs = std::filesystem;

#define ONLY_UNDER_WINE()                                                   \
  do {                                                                      \
    if (!UnderWine()) GTEST_SKIP() << "needs the Windows build under Wine"; \
  } while (false)

std::string PeerProgram() {
  return (fs::path(WineExe()).parent_path() / "windows_peer.exe").string();
}

// The folder of every verdict, with prefixes on D:, E: and F:.
void MakeEveryVerdict(const TempWorld& world) {
  const std::string kazaa = world.DriveE() + "/KAZAA/";
  MakeStateFile(kazaa + "LIED.DAT", "E:\\KAZAA\\MUSIK\\LIED.MP3", {"--payload", "4000"});
  MakeStateFile(kazaa + "mein film.dat", "E:\\KAZAA\\Mein Film.avi", {"--payload", "20000"});
  MakeStateFile(kazaa + "HOERBUCH.DAT", "e:\\kazaa\\hoerbuch.mp3");
  // A host name beyond ASCII: UTF-16 on Windows, UTF-8 on Linux, CP850 in
  // the lines of both.
  MakeStateFile(kazaa +
                    "Gr\xC3\xBC\xC3\x9F"
                    "e.dat",
                "E:\\KAZAA\\Gr\x81\xE1"
                "e.mp3");
  MakeStateFile(kazaa + "KAPUTT.DAT", "KAPUTT.AVI");
  MakeStateFile(kazaa + "NETZ.DAT", "\\\\SERVER\\KAZAA\\NETZ.MP3");
  MakeStateFile(kazaa + "ALT.DAT", "D:\\KAZAA\\ALT.MP3");
  MakeStateFile(kazaa + "ARCHIV.DAT", "E:\\ALT\\MUSIK\\ARCHIV.MP3");
  MakeStateFile(kazaa + "ROCK.DAT", "F:\\MP3\\ROCK\\LIED.MP3");
  MakeStateFile(kazaa + "OHNESIG.DAT", "E:\\KAZAA\\X.MP3", {"--no-signature"});
  TempWorld::WriteFile(kazaa + "LEER.DAT", "");
  TempWorld::WriteFile(kazaa + "LIESMICH.TXT", "kein Zustand\n");
  TempWorld::MakeFolder(kazaa + "ORDNER.DAT");
}

// Every entry below `top` with its kind and, for a file, its bytes; no
// times, which differ from run to run. Wine's own entries are left out.
std::map<std::string, std::string> Tree(const std::string& top) {
  std::map<std::string, std::string> tree;
  for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator();
       ++it) {
    if (WinesOwn(it->path().string())) {
      if (it->is_directory() && !it->is_symlink()) it.disable_recursion_pending();
      continue;
    }
    std::string name = fs::relative(it->path(), top).string();
    if (it->is_symlink())
      tree[name] = "link " + fs::read_symlink(it->path()).string();
    else if (it->is_directory())
      tree[name] = "folder";
    else
      tree[name] = "file " + TempWorld::ReadFile(it->path().string());
  }
  return tree;
}

// Runs `setup` with its output into a pipe, to its end.
ProgramRun RunToEnd(ChildSetup setup) {
  int ends[2];
  MakePipe(ends);
  setup.output = ends[1];
  pid_t child = StartChild(setup);
  close(ends[1]);
  ProgramRun run;
  run.output = ReadToEnd(ends[0]);
  run.status = WaitForChild(child);
  return run;
}

// The output without banner line 2, where each build names its own edition.
std::string WithoutBannerLine2(const std::string& output) {
  size_t first = output.find("\r\n");
  size_t second = first == std::string::npos ? first : output.find("\r\n", first + 2);
  if (second == std::string::npos) return output;
  return output.substr(0, first + 2) + output.substr(second + 2);
}

struct Outcome {
  ProgramRun run;
  std::string log;
  std::map<std::string, std::string> drives;
};

// The run of one build on the folder `fill` makes; `native`: the Linux
// build itself, though the tests run under Wine.
Outcome RunOn(TempWorld& world, const std::function<void(const TempWorld&)>& fill, bool native,
              const std::vector<std::string>& arguments = {"E:\\KAZAA"},
              const std::vector<std::string>& environment = {}) {
  world.EmptyDrives();
  fill(world);
  const std::string start = world.DriveC() + "/START";
  ProgramRun run;
  if (native) {
    ChildSetup setup;
    setup.program = DATWACHT_BINARY;
    setup.as_built = true;
    setup.arguments = arguments;
    setup.environment = environment;
    setup.cwd = start;
    run = RunToEnd(setup);
  } else {
    run = RunProgram(arguments, start, environment);
  }
  Outcome outcome{run, LogBody(start + "/datwacht.log"), {}};
  for (const std::string& drive : {world.DriveC(), world.DriveE()})
    for (auto& [name, state] : Tree(drive)) outcome.drives[drive + "/" + name] = state;
  // Its header holds the time of the run; the body is compared.
  outcome.drives[start + "/datwacht.log"] = "the log";
  return outcome;
}

// What a peer program of the session prints (its lines end in CR LF), to
// its end.
std::string RunPeer(const std::vector<std::string>& arguments, const std::string& cwd) {
  ChildSetup setup;
  setup.program = kWineLoader;
  setup.arguments = {PeerProgram()};
  setup.arguments.insert(setup.arguments.end(), arguments.begin(), arguments.end());
  setup.environment = {"WINEDEBUG=-all"};
  setup.cwd = cwd;
  return RunToEnd(setup).output;
}

TEST(WindowsBuildTest, PrintsLogsAndDeletesAsTheLinuxBuildDoes) {
  ONLY_UNDER_WINE();
  TempWorld world;
  Outcome linux_build = RunOn(world, MakeEveryVerdict, true);
  Outcome windows_build = RunOn(world, MakeEveryVerdict, false);
  EXPECT_EQ(WithoutBannerLine2(windows_build.run.output),
            WithoutBannerLine2(linux_build.run.output));
  EXPECT_EQ(windows_build.run.status, linux_build.run.status);
  EXPECT_EQ(windows_build.log, linux_build.log);
  EXPECT_EQ(windows_build.drives, linux_build.drives);
  // The run did delete and repair: the comparison is not of two empty runs.
  EXPECT_EQ(windows_build.run.status, 0);
  EXPECT_NE(windows_build.run.output.find("OK:     Gr\x81\xE1"
                                          "e.dat - Gr\x81\xE1"
                                          "e.mp3\r\n"),
            std::string::npos);
  EXPECT_FALSE(TempWorld::Exists(world.DriveE() + "/KAZAA/KAPUTT.DAT"));
  EXPECT_TRUE(TempWorld::Exists(world.DriveE() + "/ALT"));
}

// The Linux build links d: in dosdevices; the Windows build asks Windows,
// and the letter lasts for the session.
TEST(WindowsBuildTest, TheRepairsSubstIsSeenByTheSessionsOtherPrograms) {
  ONLY_UNDER_WINE();
  TempWorld world;
  const std::string start = world.DriveC() + "/START";
  MakeStateFile(world.DriveE() + "/KAZAA/ALT.DAT", "D:\\KAZAA\\ALT.MP3");
  // The session outlives the run by a minute, as a login outlives a program.
  ChildSetup keep;
  keep.program = kWineServer;
  keep.arguments = {"-p", "60"};
  WaitForChild(StartChild(keep));
  EXPECT_EQ(RunPeer({"target", "D:"}, start), "none\r\n");
  ProgramRun run = RunProgram({"E:\\KAZAA"}, start);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(RunPeer({"target", "D:"}, start), "\\??\\E:\\\r\n");
  EXPECT_FALSE(TempWorld::Exists(world.Prefix() + "/dosdevices/d:"));
}

// Wine 8 shows a Unix symbolic link to a Windows program as the file it
// points to, and deleting or emptying the name would hit that file. The
// Windows build leaves such a name alone and ends with 75: the state file,
// the log, the work file.
TEST(WindowsBuildTest, AUnixLinkIsNeitherDeletedNorWrittenThrough) {
  ONLY_UNDER_WINE();
  struct Case {
    const char* link;  // in C:\START or E:\KAZAA
    bool in_kazaa;
  } cases[] = {{"LINK.DAT", true}, {"datwacht.log", false}, {"datwacht.dum", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    TempWorld world;
    const std::string start = world.DriveC() + "/START";
    const std::string victim = world.root() + "/outside/victim";
    // Defective when read through the link.
    MakeStateFile(victim, "KAPUTT.AVI");
    const std::string before = TempWorld::ReadFile(victim);
    const std::string link = (c.in_kazaa ? world.DriveE() + "/KAZAA/" : start + "/") + c.link;
    TempWorld::MakeFolder(world.DriveE() + "/KAZAA");
    fs::create_symlink(victim, link);
    ProgramRun run = RunProgram({"E:\\KAZAA"}, start);
    EXPECT_EQ(run.status, 75) << run.output;
    EXPECT_EQ(TempWorld::ReadFile(victim), before);
    EXPECT_TRUE(fs::is_symlink(link));
  }
}

// Names that Win32 would take for others: with a trailing blank, the
// name without it; a device name, the device. Each build opens, judges and
// deletes the file it listed, so both print, log and leave the same.
struct NameCase {
  const char* label;
  // The files of E:\\KAZAA, each with its stored path, in the order listed.
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> left;  // what the run leaves there
};

void PrintTo(const NameCase& c, std::ostream* os) {
  *os << c.label;
}

class ListedNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(ListedNameTest, TheFileListedIsTheFileJudged) {
  ONLY_UNDER_WINE();
  const NameCase& c = GetParam();
  auto fill = [&c](const TempWorld& world) {
    for (const auto& [name, stored] : c.files)
      MakeStateFile(world.DriveE() + "/KAZAA/" + name, stored);
  };
  TempWorld world;
  Outcome linux_build = RunOn(world, fill, true);
  Outcome windows_build = RunOn(world, fill, false);
  EXPECT_EQ(WithoutBannerLine2(windows_build.run.output),
            WithoutBannerLine2(linux_build.run.output));
  EXPECT_EQ(windows_build.log, linux_build.log);
  EXPECT_EQ(windows_build.drives, linux_build.drives);
  EXPECT_EQ(windows_build.run.status, 0) << windows_build.run.output;
  EXPECT_EQ(linux_build.run.status, 0) << linux_build.run.output;
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(world.DriveE() + "/KAZAA"))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, c.left);
}

const std::string kBroken = "KAPUTT.AVI";

// A device name judged as broken, then a file after it: the run goes on.
NameCase DeviceName(const char* label, const std::string& name) {
  return {label, {{name, kBroken}, {"Z.DAT", "E:\\KAZAA\\Z.MP3"}}, {"Z.DAT"}};
}

INSTANTIATE_TEST_SUITE_P(
    Names, ListedNameTest,
    testing::Values(NameCase{"TrailingBlankBroken",
                             {{"Q.DAT ", kBroken}, {"Q.DAT", "E:\\KAZAA\\Q.MP3"}},
                             {"Q.DAT"}},
                    NameCase{"TrailingBlankKept",
                             {{"Q.DAT ", "E:\\KAZAA\\Q.MP3"}, {"Q.DAT", kBroken}},
                             {"Q.DAT "}},
                    DeviceName("Con", "CON.DAT"), DeviceName("Aux", "AUX.DAT"),
                    DeviceName("Nul", "NUL.DAT"), DeviceName("Com1", "COM1.DAT"),
                    DeviceName("Lpt1", "LPT1.DAT"), DeviceName("PrnInSmallLetters", "prn.dat"),
                    NameCase{"DeviceNameKept", {{"CON.DAT", "E:\\KAZAA\\CON.MP3"}}, {"CON.DAT"}}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.label); });

// Folders whose names the ANSI code page of `argv` lacks, given on the
// command line: the Windows build takes them from its UTF-16 command line
// into code page 850 as the Linux build takes them from UTF-8, and reaches
// the same folders.
struct TypedFolderCase {
  const char* label;
  std::vector<std::string> arguments;  // UTF-8, as a Linux shell passes them
  const char* folder;                  // host name of E:'s folder with the files
  const char* stored;                  // the folder in the good file's stored path (CP850)
  const char* quarantine;              // a second folder of E:, made empty; or none
  int status;
  bool reached;  // the broken file is gone from the folder
};

void PrintTo(const TypedFolderCase& c, std::ostream* os) {
  *os << c.label;
}

class TypedFolderTest : public testing::TestWithParam<TypedFolderCase> {};

TEST_P(TypedFolderTest, AFolderNamedBeyondAsciiIsTheFolderTheLinuxBuildReaches) {
  ONLY_UNDER_WINE();
  const TypedFolderCase& c = GetParam();
  auto fill = [&c](const TempWorld& world) {
    const std::string folder = world.DriveE() + "/" + c.folder + "/";
    MakeStateFile(folder + "GUT.DAT", std::string("E:\\") + c.stored + "\\GUT.MP3");
    MakeStateFile(folder + "KAPUTT.DAT", kBroken);
    if (*c.quarantine) TempWorld::MakeFolder(world.DriveE() + "/" + c.quarantine);
  };
  // Wine reads the Unix command line in the locale's character set.
  const std::vector<std::string> environment = {"LC_ALL=C.UTF-8"};
  TempWorld world;
  Outcome linux_build = RunOn(world, fill, true, c.arguments, environment);
  Outcome windows_build = RunOn(world, fill, false, c.arguments, environment);
  EXPECT_EQ(WithoutBannerLine2(windows_build.run.output),
            WithoutBannerLine2(linux_build.run.output));
  EXPECT_EQ(windows_build.log, linux_build.log);
  EXPECT_EQ(windows_build.drives, linux_build.drives);
  EXPECT_EQ(linux_build.run.status, c.status) << linux_build.run.output;
  EXPECT_EQ(windows_build.run.status, c.status) << windows_build.run.output;
  const std::string folder = world.DriveE() + "/" + c.folder;
  EXPECT_TRUE(TempWorld::Exists(folder + "/GUT.DAT"));
  EXPECT_EQ(TempWorld::Exists(folder + "/KAPUTT.DAT"), !c.reached);
  if (*c.quarantine) {
    EXPECT_EQ(TempWorld::Exists(world.DriveE() + "/" + c.quarantine + "/KAPUTT.DAT"), c.reached);
  }
}

INSTANTIATE_TEST_SUITE_P(Folders, TypedFolderTest,
                         testing::Values(TypedFolderCase{"Umlaut",
                                                         {"E:\\\xC3\x84RGER"},
                                                         "\xC3\x84RGER",
                                                         "\x8E"
                                                         "RGER",
                                                         "",
                                                         0,
                                                         true},
                                         // Only a to z are upper-cased; the folder's name is found
                                         // in any case of those.
                                         TypedFolderCase{"SmallLetters",
                                                         {"e:\\gr\xC3\xBC\xC3\x9F"
                                                          "e"},
                                                         "Gr\xC3\xBC\xC3\x9F"
                                                         "e",
                                                         "GR\x81\xE1"
                                                         "E",
                                                         "",
                                                         0,
                                                         true},
                                         TypedFolderCase{"MoveFolder",
                                                         {"E:\\KAZAA", "/move:E:\\M\xC3\x9CLL"},
                                                         "KAZAA",
                                                         "KAZAA",
                                                         "M\xC3\x9CLL",
                                                         0,
                                                         true},
                                         TypedFolderCase{
                                             "ScanAndMoveFolder",
                                             {"E:\\\xC3\x84RGER", "/move:e:\\m\xC3\xBCll"},
                                             "\xC3\x84RGER",
                                             "\x8E"
                                             "RGER",
                                             "m\xC3\xBCll",
                                             0,
                                             true},
                                         // What code page 850 lacks is "?" on both builds, one for
                                         // each character, also beyond the basic plane, as in the
                                         // names the folder lists.
                                         TypedFolderCase{"MissingFromTheCodePage",
                                                         {"E:\\\xE2\x82\xAC\xF0\x9F\x98\x80"},
                                                         "\xE2\x82\xAC\xF0\x9F\x98\x80",
                                                         "??",
                                                         "",
                                                         0,
                                                         true}),
                         [](const testing::TestParamInfo<TypedFolderCase>& info) {
                           return std::string(info.param.label);
                         });

struct HoldCase {
  const char* how;  // the peer's command
  bool judged;      // read and given its DEFEKT line before the refusal
  bool move;        // into a quarantine, under the same checks
};

class HeldStateFileTest : public testing::TestWithParam<HoldCase> {};

// Sharing nothing, the client keeps the program from even reading the
// file; writing and sharing reading, from deleting it.
TEST_P(HeldStateFileTest, AFileAnotherWindowsProgramHoldsIsKeptWithError70) {
  ONLY_UNDER_WINE();
  TempWorld world;
  const std::string start = world.DriveC() + "/START";
  const std::string held = world.DriveE() + "/KAZAA/HELD.DAT";
  MakeStateFile(held, "KAPUTT.AVI");
  int input[2], output[2];
  MakePipe(input);
  MakePipe(output);
  ChildSetup holder;
  holder.program = kWineLoader;
  holder.arguments = {PeerProgram(), GetParam().how, "E:\\KAZAA\\HELD.DAT"};
  holder.environment = {"WINEDEBUG=-all"};
  holder.cwd = start;
  holder.input = input[0];
  holder.output = output[1];
  pid_t child = StartChild(holder);
  close(input[0]);
  close(output[1]);
  std::string said;
  char byte;
  while (said.find('\n') == std::string::npos && read(output[0], &byte, 1) == 1) said += byte;
  ASSERT_EQ(said, "held\r\n");

  const std::string quarantine = world.DriveE() + "/Q";
  TempWorld::MakeFolder(quarantine);
  std::vector<std::string> arguments = {"E:\\KAZAA"};
  if (GetParam().move) arguments.push_back("/move:E:\\Q");
  ProgramRun run = RunProgram(arguments, start);
  EXPECT_EQ(run.status, 70);
  EXPECT_TRUE(TempWorld::Exists(held));
  EXPECT_FALSE(TempWorld::Exists(quarantine + "/HELD.DAT"));
  EXPECT_EQ(LogBody(start + "/datwacht.log").find("DEFEKT: HELD.DAT") != std::string::npos,
            GetParam().judged);

  // Let go, the file goes.
  close(input[1]);
  ReadToEnd(output[0]);
  WaitForChild(child);
  run = RunProgram(arguments, start);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_FALSE(TempWorld::Exists(held));
  EXPECT_EQ(TempWorld::Exists(quarantine + "/HELD.DAT"), GetParam().move);
}

INSTANTIATE_TEST_SUITE_P(Holds, HeldStateFileTest,
                         testing::Values(HoldCase{"hold", false, false},
                                         HoldCase{"write", true, false},
                                         HoldCase{"hold", false, true},
                                         HoldCase{"write", true, true}));

}  // namespace
