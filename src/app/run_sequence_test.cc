#include "app/run_sequence.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "app/command_interface.h"
#include "app/start_up.h"
#include "platform/files/file_table.h"
#include "platform/read_ahead/read_ahead.h"
#include "platform/run_end/run_time_error.h"
#include "platform/shell/command_shell.h"
#include "platform/world/console.h"
#include "platform/world/dos_world.h"
#include "support/captured_run.h"
#include "support/temp_dos_world.h"

namespace app {

namespace {

// A world with the screen captured and every command line recorded.
class RunSequenceTest : public CapturedRun<> {
 protected:
  RunSequenceTest() { shell::RecordCommands(&commands_); }
  ~RunSequenceTest() override { shell::RecordCommands(nullptr); }

  // Runs the sequence; the run-time error it raised, or 0.
  int Run() {
    try {
      RunSequence(run_);
    } catch (const run_end::RunTimeError& error) {
      return error.number;
    }
    return 0;
  }

  // The scan folder as the command line gives it, fixed by the start-up's
  // own rule; its lines are left off the screen.
  void Scan(const common::Text& folder) {
    StartUp(run_.Settings, folder);
    world::FlushScreen();
    screen_.clear();
  }

  // Makes `host` the start directory of the world.
  void StartIn(const std::string& host) {
    TempWorld::MakeFolder(host);
    // The folder has to exist first, since current_path throws for a missing one, and the restart
    // has to follow, so that the world starts from the new directory.
    std::filesystem::current_path(host);
    world_.Restart();
  }

  std::vector<common::Text> commands_;
};

const std::vector<common::Text> kAroundEntry = {"E: >nul", "cd E:\\KAZAA\\ >nul", "C: >nul",
                                                "cd C:\\START >nul"};

std::vector<common::Text> Joined(std::initializer_list<std::vector<common::Text>> parts) {
  std::vector<common::Text> all;
  for (const std::vector<common::Text>& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST_F(RunSequenceTest, SurroundsEveryEntryWithTheFolderChanges) {
  std::string kazaa = world_.DriveE() + "/KAZAA";
  TempWorld::MakeFolder(kazaa + "/OLD.DAT");  // a folder: no entry
  TempWorld::WriteFile(kazaa + "/A.DAT", "no trailer");
  TempWorld::WriteFile(kazaa + "/B.DAT", "");
  TempWorld::WriteFile(kazaa + "/C.TXT", "not listed");
  Scan("E:\\KAZAA\\");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(commands_, Joined({{"dir >datwacht.dum", "dir \"E:\\KAZAA\\\"*.dat >datwacht.dum"},
                               kAroundEntry,
                               kAroundEntry,
                               {"C:", "cd C:\\START"}}));
  EXPECT_EQ(run_.Counts[common::Verdict::kNoFile], 2);
  EXPECT_EQ(run_.Paths.PathCount(), 1);
  EXPECT_EQ(run_.Paths[1], "E:\\KAZAA\\");
  EXPECT_FALSE(TempWorld::Exists(world_.DriveC() + "/START/datwacht.dum"));
  EXPECT_FALSE(TempWorld::Exists(world_.DriveC() + "/START/DATWACHT.DUM"));
  EXPECT_TRUE(TempWorld::Exists(world_.DriveC() + "/START/datwacht.log"));
}

TEST_F(RunSequenceTest, AFolderWithoutDriveIsEnteredByCdAlone) {
  TempWorld::WriteFile(world_.DriveC() + "/KAZAA/A.DAT", "");
  Scan("\\KAZAA\\");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(commands_,
            (std::vector<common::Text>{"dir >datwacht.dum", "dir \"\\KAZAA\\\"*.dat >datwacht.dum",
                                       "cd \\KAZAA\\ >nul", "C: >nul", "cd C:\\START >nul",
                                       "C:", "cd C:\\START"}));
  EXPECT_EQ(run_.Counts[common::Verdict::kNoFile], 1);
}

TEST_F(RunSequenceTest, AnEmptyFolderRunsNoEntryCommand) {
  TempWorld::MakeFolder(world_.DriveE() + "/KAZAA");
  Scan("E:\\KAZAA\\");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(commands_, (std::vector<common::Text>{"dir >datwacht.dum",
                                                  "dir \"E:\\KAZAA\\\"*.dat >datwacht.dum",
                                                  "C:", "cd C:\\START"}));
  EXPECT_FALSE(TempWorld::Exists(world_.DriveC() + "/START/datwacht.dum"));
}

TEST_F(RunSequenceTest, QuotesAStartDirectoryWithABlankInBothReturns) {
  TempWorld::WriteFile(world_.DriveE() + "/KAZAA/A.DAT", "");
  StartIn(world_.DriveC() + "/MY DIR");
  Scan("E:\\KAZAA\\");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(commands_, (std::vector<common::Text>{
                           "dir >datwacht.dum", "dir \"E:\\KAZAA\\\"*.dat >datwacht.dum", "E: >nul",
                           "cd E:\\KAZAA\\ >nul", "C: >nul", "cd \"C:\\MY DIR\" >nul",
                           "C:", "cd \"C:\\MY DIR\""}));
  EXPECT_FALSE(TempWorld::Exists(world_.DriveC() + "/MY DIR/datwacht.dum"));
  EXPECT_TRUE(TempWorld::Exists(world_.DriveC() + "/MY DIR/datwacht.log"));
}

TEST_F(RunSequenceTest, QuotesAScanFolderWithABlankAsTheListingDoes) {
  TempWorld::WriteFile(world_.DriveE() + "/MY FILES/A.DAT", "");
  Scan("\"e:\\my files\"");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(commands_, (std::vector<common::Text>{
                           "dir >datwacht.dum", "dir \"E:\\MY FILES\\\"*.dat >datwacht.dum",
                           "E: >nul", "cd \"E:\\MY FILES\\\" >nul", "C: >nul", "cd C:\\START >nul",
                           "C:", "cd C:\\START"}));
  EXPECT_EQ(run_.Counts[common::Verdict::kNoFile], 1);
}

// A stray quote would take the listing's redirection into the folder's
// name: nothing is listed, and the run ends as for a missing folder.
TEST_F(RunSequenceTest, AFolderWithAStrayQuoteIsNotListed) {
  TempWorld::WriteFile(world_.DriveE() + "/KAZAA/A.DAT", "");
#ifndef _WIN32
  // Not even a host folder of that very name, which Linux allows.
  TempWorld::WriteFile(world_.DriveE() + "/KAZAA\"/B.DAT", "");
#endif
  Scan("E:\\KAZAA\"");
  std::string errors;
  world::CaptureErrorOutput(&errors);
  int status = -1;
  try {
    RunSequence(run_);
  } catch (const run_end::RunEnded& end) {
    status = end.status;
  }
  world::CaptureErrorOutput(nullptr);
  EXPECT_EQ(status, kScanFolderMissingStatus);
  EXPECT_EQ(errors, "DATWACHT: Ordner E:\\KAZAA\"\\ gibt es nicht.\r\n");
  EXPECT_EQ(commands_, (std::vector<common::Text>{"dir >datwacht.dum", "C:", "cd C:\\START"}));
  EXPECT_EQ(run_.Counts[common::Verdict::kNoFile], 0);
  EXPECT_FALSE(TempWorld::Exists(world_.DriveC() + "/START/datwacht.dum"));
  EXPECT_TRUE(TempWorld::Exists(world_.DriveC() + "/START/datwacht.log"));
}

// The start directory's "cd" lines may hold 124 bytes: 116 characters in the
// per-entry return, 121 in the final one.
struct LongStartCase {
  size_t length;
  bool with_entry;
  int error;
  common::Text last_command;  // the last line that ran in full
};

class LongStartDirectoryTest : public RunSequenceTest,
                               public testing::WithParamInterface<LongStartCase> {};

// A host folder below C:\START whose DOS path has `length` characters.
std::string DeepFolder(const std::string& drive_c, size_t length) {
  // `remaining` counts characters still to add, each name with its backslash. It must not reach 1,
  // which would leave the last name empty, so a remainder of 10 takes a name of 7 and leaves 2.
  // For length 117 that is 109, eleven names of 8 down to 10, one of 7, then "Z".
  std::string path = drive_c + "/START";
  size_t remaining = length - 8;  // after "C:\START"
  while (remaining > 9) {
    size_t name = remaining - 9 >= 2 ? 8 : remaining - 3;
    path += "/" + std::string(name, 'A');
    remaining -= name + 1;
  }
  return path + "/" + std::string(remaining - 1, 'Z');
}

TEST_P(LongStartDirectoryTest, EndsTheRunWithError5WhenACdLineIsTooLong) {
  const LongStartCase& c = GetParam();
  if (c.with_entry) TempWorld::WriteFile(world_.DriveE() + "/KAZAA/A.DAT", "");
  TempWorld::MakeFolder(world_.DriveE() + "/KAZAA");
  StartIn(DeepFolder(world_.DriveC(), c.length));
  Scan("E:\\KAZAA\\");
  EXPECT_EQ(Run(), c.error);
  ASSERT_EQ(run_.Settings.StartDirectory.size(), c.length);
  common::Text start_line = c.error ? common::Text() : "cd " + run_.Settings.StartDirectory;
  ASSERT_FALSE(commands_.empty());
  // A line over the limit may or may not have been recorded before refused.
  if (c.error && commands_.back().size() > 124) commands_.pop_back();
  EXPECT_EQ(commands_.back(), c.last_command.empty() ? start_line : c.last_command);
}

// "cd " and " >nul" add 8 characters, so 116 gives 124 and 117 gives 125. The final line adds only
// 3, so 121 just fits and 122 does not. The drive line runs before the refused "cd" and is the
// last one left.
INSTANTIATE_TEST_SUITE_P(Lengths, LongStartDirectoryTest,
                         testing::Values(LongStartCase{116, true, 0, ""},
                                         LongStartCase{117, true, 5, "C: >nul"},
                                         LongStartCase{121, false, 0, ""},
                                         LongStartCase{122, false, 5, "C:"}));

TEST_F(RunSequenceTest, AFileGoneSinceTheListingIsJudgedEmptyAndNotCreated) {
  TempWorld::MakeFolder(world_.DriveE() + "/KAZAA");
  run_.Settings.ScanFolder = "E:\\KAZAA\\";
  run_.Settings.FolderDrive = "E:";
  run_.Settings.StartDirectory = "C:\\START";
  run_.Settings.StartDrive = "C:";
  run_.Paths.Seed(run_.Settings.ScanFolder);
  run_.LogFile = files::OpenTextWrite("datwacht.log");
  shell::CommandShell("dir \"E:\\KAZAA\\\"*.dat >nul");
  commands_.clear();
  FileCheckRoom room;
  CheckListedFile(run_, common::ListingEntry{"GONE.DAT", "gone.dat"},
                  MakeEntryCommands(run_.Settings), room);
  EXPECT_EQ(commands_, kAroundEntry);
  EXPECT_EQ(run_.Counts[common::Verdict::kNoFile], 1);
  EXPECT_EQ(run_.DownloadStateFile, 0);
  EXPECT_TRUE(std::filesystem::is_empty(world_.DriveE() + "/KAZAA"));
  world::FlushScreen();
  EXPECT_EQ(screen_, "NOFILE: gone.dat\r\n");
}

// The listing tells the reading ahead which files the check will open, in
// their order; were its lines and the check's reading of them apart on any
// name, the reading ahead would stop at that file's turn, and the run would
// show nothing of it. Here it keeps up to the last file of a folder with
// names of every kind.
TEST_F(RunSequenceTest, TheReadingAheadKeepsUpWithTheCheckToTheLastFile) {
  const std::string kazaa = world_.DriveE() + "/KAZAA";
  for (int i = 0; i < 80; ++i) {
    const std::string n = std::to_string(i);
    for (const std::string& name :
         {"F" + n + ".DAT", "lower" + n + ".dat", "Long name number " + n + ".dat",
          "Song " + n + ".data", "a.b" + n + ".dat", "\xc3\x84rger " + n + ".dat",
          "x <DIR> " + n + ".dat", "readme" + n + ".txt", "NODOT" + n})
      TempWorld::WriteFile(kazaa + "/" + name, "no trailer");
    TempWorld::MakeFolder(kazaa + "/Folder" + n + ".dat");
    TempWorld::MakeFolder(kazaa + "/SUB" + n);
  }
  Scan("E:\\KAZAA\\ /nokill");
  EXPECT_EQ(Run(), 0);
  // The files with "DAT" in their alias's extension, none with the folder
  // mark in its line.
  EXPECT_EQ(run_.Counts.Total(), 80 * 6);
  EXPECT_EQ(int64_t(read_ahead::ReadAheadTurnsInOrder()), run_.Counts.Total());
}

}  // namespace

}  // namespace app
