/*
 * Runs RepairPaths on path lists in a temporary DOS world and compares the command lines it
 * issues, in order, with the expected ones. The table covers how an entry is split into its drive
 * and folders, and which texts keep a drive or a folder out of the command lines. A separate test
 * follows a line that is too long to run, where the run ends with an error and the earlier
 * commands must still have been issued.
 */
#include "report/path_repair.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/run_end/run_time_error.h"
#include "platform/shell/command_shell.h"
#include "support/temp_dos_world.h"

namespace report {

namespace {

struct RepairCase {
  std::string name;
  std::vector<std::string> path_list;  // entry 1 is the scan folder
  std::vector<std::string> commands;
};

// GoogleTest finds this by its name and argument type and prints the case's name in messages, not
// the bytes of the struct.
void PrintTo(const RepairCase& c, std::ostream* os) {
  *os << c.name;
}

class RepairPathsTest : public testing::TestWithParam<RepairCase> {};

TEST_P(RepairPathsTest, RunsTheCommandLinesInOrder) {
  const RepairCase& c = GetParam();
  // A new world for each case, so folders made by one case are not there in the next.
  TempDosWorld world;
  const common::PathList paths(std::vector<common::Text>(c.path_list.begin(), c.path_list.end()));
  std::vector<common::Text> commands;
  // Recorded commands still take effect, and the cases with several folders rely on it:
  // RepairPaths goes on after a named folder only if "cd" has moved the current folder one level
  // down.
  shell::RecordCommands(&commands);
  RepairPaths(paths);
  // The recorder points to a local vector, so it is taken off before that vector goes out of
  // scope.
  shell::RecordCommands(nullptr);
  EXPECT_EQ(commands, c.commands);
}

// In PartialNameNotMade, "D:\KAZAA\MUS" gives the drive "D:" and, from the fourth character on,
// "KAZAA\MUS"; KAZAA has a backslash after it and is made, MUS has none and is not.
// ScanFolderWithoutDrive takes the first two characters of "\KAZAA\" as the repair drive, hence
// the odd "\K" in its lines. ZeroByteEndsTheEntry passes the length 13 because a plain literal
// would stop at its zero byte. In RedirectionInASegment a refused folder ends only its own entry's
// chain, and the next entry starts again from the root.
INSTANTIATE_TEST_SUITE_P(
    PathLists, RepairPathsTest,
    testing::Values(
        RepairCase{"ScanFolderAlone", {"E:\\KAZAA\\"}, {}},
        RepairCase{"PartialNameNotMade",
                   {"E:\\DOWNLOAD\\", "D:\\KAZAA\\MUS"},
                   {"net use D: /DELETE >nul", "subst D: E:\\ >nul", "E:", "cd E:\\",
                    "mkdir KAZAA >nul", "cd KAZAA >nul"}},
        RepairCase{"SameDriveOnlyTheChain",
                   {"E:\\DOWNLOAD\\", "E:\\OTHERS\\AB"},
                   {"E:", "cd E:\\", "mkdir OTHERS >nul", "cd OTHERS >nul"}},
        RepairCase{"SameLetterTwice",
                   {"E:\\KAZAA\\", "D:\\KAZAA\\", "D:\\MUSIK\\"},
                   {"net use D: /DELETE >nul", "subst D: E:\\ >nul", "E:", "cd E:\\",
                    "mkdir KAZAA >nul", "cd KAZAA >nul", "net use D: /DELETE >nul",
                    "subst D: E:\\ >nul", "E:", "cd E:\\", "mkdir MUSIK >nul", "cd MUSIK >nul"}},
        RepairCase{"ThreeCharacters",
                   {"E:\\", "D:\\"},
                   {"net use D: /DELETE >nul", "subst D: E:\\ >nul", "E:", "cd E:\\"}},
        RepairCase{"EmptySegment",
                   {"E:\\KAZAA\\X\\", "E:\\\\ABC\\\\X\\"},
                   {"E:", "cd E:\\", "mkdir  >nul", "cd  >nul", "mkdir ABC >nul", "cd ABC >nul",
                    "mkdir  >nul", "cd  >nul", "mkdir X >nul", "cd X >nul"}},
        RepairCase{"BlankUnquoted",
                   {"E:\\KAZAA\\MUSIK\\", "E:\\MY SHARED\\"},
                   {"E:", "cd E:\\", "mkdir MY SHARED >nul", "cd MY SHARED >nul"}},
        RepairCase{"ScanFolderWithoutDrive",
                   {"\\KAZAA\\", "D:\\ABC\\"},
                   {"net use D: /DELETE >nul", "subst D: \\K\\ >nul", "\\K", "cd \\K\\",
                    "mkdir ABC >nul", "cd ABC >nul"}},
        RepairCase{"ZeroByteEndsTheEntry",
                   {"E:\\KAZAA\\MUSIK\\", std::string("D:\\AB\\C\\\0X\\Y\\", 13)},
                   {"net use D: /DELETE >nul", "subst D: E:\\ >nul", "E:", "cd E:\\",
                    "mkdir AB >nul", "cd AB >nul", "mkdir C >nul", "cd C >nul"}},
        RepairCase{
            "RedirectionInASegment",
            {"E:\\KAZAA\\MUSIK\\", "D:\\A\\B>NUL\\C\\", "D:\\X|Y\\Z\\", "D:\\P<Q\\"},
            {"net use D: /DELETE >nul", "subst D: E:\\ >nul", "E:", "cd E:\\", "mkdir A >nul",
             "cd A >nul", "net use D: /DELETE >nul", "subst D: E:\\ >nul", "E:", "cd E:\\",
             "net use D: /DELETE >nul", "subst D: E:\\ >nul", "E:", "cd E:\\"}},
        RepairCase{"RedirectionInTheDrive",
                   {"E:\\KAZAA\\", ">:\\KAZAA\\", "\t:\\KAZAA\\"},
                   {"E:", "cd E:\\", "mkdir KAZAA >nul", "cd KAZAA >nul", "E:", "cd E:\\",
                    "mkdir KAZAA >nul", "cd KAZAA >nul"}},
        // Such a letter would cancel the ">nul" of the lines or name another
        // drive; the chain is made on the repair drive all the same.
        RepairCase{"QuoteOrWildcardInTheDrive",
                   {"E:\\KAZAA\\", "\":\\AB\\x", "*:\\AB\\", "?:\\AB\\", "/:\\AB\\", "::\\AB\\"},
                   {"E:", "cd E:\\", "mkdir AB >nul", "cd AB >nul",
                    "E:", "cd E:\\", "mkdir AB >nul", "cd AB >nul",
                    "E:", "cd E:\\", "mkdir AB >nul", "cd AB >nul",
                    "E:", "cd E:\\", "mkdir AB >nul", "cd AB >nul",
                    "E:", "cd E:\\", "mkdir AB >nul", "cd AB >nul"}},
        // The text goes in as it is; the interpreter keeps ".." on the drive.
        RepairCase{
            "ClimbingOut",
            {"E:\\KAZAA\\XY\\", "D:\\..\\..\\ETC\\"},
            {"net use D: /DELETE >nul", "subst D: E:\\ >nul", "E:", "cd E:\\", "mkdir .. >nul",
             "cd .. >nul", "mkdir .. >nul", "cd .. >nul", "mkdir ETC >nul", "cd ETC >nul"}}),
    [](const testing::TestParamInfo<RepairCase>& info) { return info.param.name; });

// The long name comes second in the chain, so the lines for the root and for folder A are issued
// before the error.
TEST(RepairPathsTest, ATooLongFolderLineEndsTheRunWithTheFoldersBeforeIt) {
  TempDosWorld world;
  // A folder name of 114 bytes makes a "mkdir" line of 125.
  const common::PathList paths(
      {"E:\\A\\" + std::string(114, 'K') + "\\", "E:\\A\\" + std::string(114, 'B') + "\\"});
  std::vector<common::Text> commands;
  shell::RecordCommands(&commands);
  // Stays 0 if nothing is raised, which the check for 5 then reports.
  int error = 0;
  try {
    RepairPaths(paths);
  } catch (const run_end::RunTimeError& raised) {
    error = raised.number;
  }
  // Placed after the handler so that the recorder comes off whether or not the error was raised.
  shell::RecordCommands(nullptr);
  EXPECT_EQ(error, 5);
  // An ASSERT, since the range of four below would run past the end of a shorter vector.
  ASSERT_GE(commands.size(), 4u);
  EXPECT_EQ(std::vector<common::Text>(commands.begin(), commands.begin() + 4),
            (std::vector<common::Text>{"E:", "cd E:\\", "mkdir A >nul", "cd A >nul"}));
  // Leaves open whether the overlong "mkdir" line is recorded before it fails, but allows no
  // command after it.
  EXPECT_LE(commands.size(), 5u);
}

}  // namespace

}  // namespace report
