// No deletion is ahead of its record: before a defective file is deleted
// its DEFEKT line has been handed to the system in the log and on the
// screen, and the log's lines are on the disk. A log that meets a full
// disk, or a screen that reaches no one, ends the run before the next
// deletion.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>

#include "support/program_deadline.h"
#include "support/run_program.h"
#include "support/run_texts.h"
#include "support/running_program.h"
#include "support/state_files.h"
#include "support/temp_world.h"
#include "support/wine_mode.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

class RecordTest : public testing::Test {
 protected:
  std::string Kazaa() const { return world_.DriveE() + "/KAZAA"; }
  std::string Start() const { return world_.DriveC() + "/START"; }

  // Each file gone from `before` has its DEFEKT line whole in the log.
  void ExpectEveryDeletionLogged(const std::set<std::string>& before, size_t* deleted) {
    const std::string log = TempWorld::ReadFile(Start() + "/datwacht.log");
    std::set<std::string> left = NamesIn(Kazaa());
    *deleted = 0;
    for (const std::string& name : before) {
      if (left.count(name)) continue;
      ++*deleted;
      const std::string line = "\r\nDEFEKT: " + name + " - ";
      const size_t at = log.find(line);
      EXPECT_TRUE(at != std::string::npos &&
                  log.find("\r\n", at + line.size()) != std::string::npos)
          << name << " deleted without its line in the log";
    }
  }

  TempWorld world_;
};

// Defective files with long names and long stored paths: their lines fill
// a small disk long before the log's buffer is full.
void MakeManyDefectiveFiles(const std::string& folder, int count) {
  for (int i = 0; i < count; ++i) {
    char name[80];
    std::snprintf(name, sizeof name, "Kaputter Download mit langem Namen Nummer %03d.dat", i);
    MakeStateFile(folder + "/" + name, "\\\\SERVER\\" + std::string(150, 'X') + ".AVI");
  }
}

struct FullDiskCase {
  std::string name;
  bool small_file_system;  // else a file size limit
};

void PrintTo(const FullDiskCase& c, std::ostream* os) {
  *os << c.name;
}

class FullDiskRecordTest : public RecordTest, public testing::WithParamInterface<FullDiskCase> {
 protected:
  void TearDown() override {
    // Before anything below it is removed.
    if (mounted_ && umount(Start().c_str()) != 0) umount2(Start().c_str(), MNT_DETACH);
  }
  bool mounted_ = false;
};

TEST_P(FullDiskRecordTest, NoFileIsDeletedAheadOfItsLineInTheLog) {
  SKIP_UNDER_WINE("the full disk is a tmpfs mount or a file size rlimit");
  constexpr int kFiles = 250;
  MakeManyDefectiveFiles(Kazaa(), kFiles);
  const std::set<std::string> before = NamesIn(Kazaa());
  std::function<bool()> in_child;
  if (GetParam().small_file_system) {
    // Room for the work file's listing and about a quarter of the log.
    if (mount("tmpfs", Start().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=48k,mode=0777") != 0)
      GTEST_SKIP() << "cannot mount a small file system here";
    mounted_ = true;
  } else {
    in_child = [] {
      rlimit limit{40000, 40000};
      return setrlimit(RLIMIT_FSIZE, &limit) == 0;
    };
  }

  ProgramRun run = RunProgram({"E:\\KAZAA"}, Start(), {}, in_child);

  EXPECT_EQ(run.status, 61);
  EXPECT_TRUE(MaskAddress(run.output).ends_with(Report("Diskette/Festplatte voll")))
      << run.output.substr(run.output.size() - std::min<size_t>(run.output.size(), 500));
  size_t deleted = 0;
  ExpectEveryDeletionLogged(before, &deleted);
  // Deleted while the log took their lines, then the run stopped.
  EXPECT_GT(deleted, 0u);
  EXPECT_LT(deleted, size_t(kFiles));
}

INSTANTIATE_TEST_SUITE_P(Limits, FullDiskRecordTest,
                         testing::Values(FullDiskCase{"SmallFileSystem", true},
                                         FullDiskCase{"FileSizeLimit", false}),
                         [](const testing::TestParamInfo<FullDiskCase>& info) {
                           return info.param.name;
                         });

// Standard output that cannot be written from the start: the first
// deletion never happens.
struct DeadOutputCase {
  std::string name;
  std::function<bool()> in_child;  // puts the dead output in place
  int status;
};

void PrintTo(const DeadOutputCase& c, std::ostream* os) {
  *os << c.name;
}

bool OutputToClosedPipe() {
  int ends[2];
  if (pipe(ends) != 0) return false;
  close(ends[0]);
  return dup2(ends[1], STDOUT_FILENO) == STDOUT_FILENO;
}

bool OutputToFullDevice() {
  int full = open("/dev/full", O_WRONLY);
  return full >= 0 && dup2(full, STDOUT_FILENO) == STDOUT_FILENO;
}

class DeadOutputTest : public RecordTest, public testing::WithParamInterface<DeadOutputCase> {};

TEST_P(DeadOutputTest, EndsTheRunBeforeTheFirstDeletion) {
  const DeadOutputCase& c = GetParam();
  MakeStateFolder(Kazaa(), 200, "E:\\KAZAA\\", {"--mix", "1,1,0,0"});
  const std::set<std::string> before = NamesIn(Kazaa());

  ProgramRun run = RunProgram({"E:\\KAZAA"}, Start(), {}, c.in_child);

  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(NamesIn(Kazaa()), before);
  // The log holds what was judged up to then: the first DEFEKT line last.
  std::vector<std::string> logged = SplitLines(LogBody(Start() + "/datwacht.log"));
  ASSERT_GE(logged.size(), 2u);
  EXPECT_TRUE(logged.back().starts_with("DEFEKT: ")) << logged.back();
  for (size_t i = 1; i + 1 < logged.size(); ++i) EXPECT_TRUE(logged[i].starts_with("OK:     "));
}

INSTANTIATE_TEST_SUITE_P(Outputs, DeadOutputTest,
                         testing::Values(DeadOutputCase{"ClosedPipe", OutputToClosedPipe, 57},
                                         DeadOutputCase{"FullDevice", OutputToFullDevice, 61}),
                         [](const testing::TestParamInfo<DeadOutputCase>& info) {
                           return info.param.name;
                         });

// As `datwacht 'E:\KAZAA' | head -1`: the reader goes after the first
// bytes, and the run stops at the next deletion at the latest.
TEST_F(RecordTest, APipeClosedByItsReaderEndsTheRunWithError57) {
  MakeStateFolder(Kazaa(), 3000, "E:\\KAZAA\\", {"--mix", "1,1,0,0"});
  const std::set<std::string> before = NamesIn(Kazaa());

  // The smallest pipe: however late the test closes it, the run is at most
  // a page of lines ahead of what was read.
  RunningProgram running = StartProgram({"E:\\KAZAA"}, Start(), {}, [] {
    fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 4096);
    return true;
  });
  char first[64];
  ASSERT_GT(read(running.output, first, sizeof first), 0);
  close(running.output);
  running.output = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ProgramRun run = FinishProgramWithin(running, kHungAfterSeconds);

  EXPECT_EQ(run.status, 57);
  size_t deleted = 0;
  ExpectEveryDeletionLogged(before, &deleted);
  EXPECT_LT(deleted, before.size() / 4) << "the run went on deleting";
}

// The system calls of a run, as strace sees them: each state file's name is
// taken away (unlinked, or moved to be unlinked) only after its DEFEKT line
// was written to the log and a wait for the disk followed, which a power
// loss cannot take back. The deletions share their waits.
TEST_F(RecordTest, EachDeletionComesAfterAWaitForTheDiskThatFollowedItsLine) {
  SKIP_UNDER_WINE("traces the Linux build's system calls");
  const std::string strace = "/usr/bin/strace";
  if (!TempWorld::Exists(strace))
    GTEST_SKIP() << "no " << strace
                 << " here (Debian package strace, in the test set of scripts/install-deps.sh)";
  // More defective files than one group takes.
  MakeStateFolder(Kazaa(), 200, "E:\\KAZAA\\", {"--mix", "1,1,0,0"});
  const std::set<std::string> before = NamesIn(Kazaa());
  const std::string trace = world_.root() + "/trace.txt";

  RunningProgram running = StartProgram(
      {"-f", "-qq", "-y", "-s", "100000", "-e", "trace=write,fdatasync,unlink,unlinkat,renameat2",
       "-o", trace, DATWACHT_BINARY, "E:\\KAZAA"},
      // The leak check of a sanitized build cannot work under a tracer.
      Start(), {"ASAN_OPTIONS=detect_leaks=0"}, {}, strace);
  ProgramRun run = FinishProgramWithin(running, kHungAfterSeconds);
  if (run.status != 0 && !TempWorld::Exists(trace))
    GTEST_SKIP() << "strace cannot trace here: " << run.output;

  ASSERT_EQ(run.status, 0) << run.output;
  size_t deleted = 0;
  ExpectEveryDeletionLogged(before, &deleted);
  ASSERT_GT(deleted, 0u);
  std::istringstream calls(TempWorld::ReadFile(trace));
  std::string call;
  // The names whose lines the log was given, and those whose lines are on
  // the disk since.
  std::set<std::string> written, on_disk;
  size_t checked = 0, waits = 0;
  while (std::getline(calls, call)) {
    // Without the process number that -f puts first.
    call.erase(0, call.find_first_not_of("0123456789 "));
    const bool on_log = call.find("datwacht.log>") != std::string::npos;
    if (on_log && call.starts_with("write(")) {
      for (const std::string& name : before)
        if (call.find("DEFEKT: " + name + " - ") != std::string::npos) written.insert(name);
    } else if (on_log && call.starts_with("fdatasync(")) {
      ++waits;
      on_disk.insert(written.begin(), written.end());
    } else if ((call.find("unlink") != std::string::npos ||
                call.find("renameat2") != std::string::npos) &&
               call.find(".DAT\"") != std::string::npos) {
      ++checked;
      const size_t end = call.find(".DAT\"");
      const size_t begin = call.find_last_of("\"/", end - 1) + 1;
      const std::string name = call.substr(begin, end + 4 - begin);
      EXPECT_TRUE(on_disk.count(name)) << call << ": its line not on the disk before";
    }
  }
  EXPECT_EQ(checked, deleted);
  EXPECT_LT(waits, deleted / 10) << "each deletion waited on its own";
}

}  // namespace
