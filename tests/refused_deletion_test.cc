// The ways a deletion of a defective file is refused: another program holds
// the file open or locked (70), or the name no longer names the file that
// was read (53). The file stays, its DEFEKT line is on record, and the run
// ends with the error's report.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "common/cp850.h"
#include "support/open_gate.h"
#include "support/program_deadline.h"
#include "support/run_program.h"
#include "support/run_texts.h"
#include "support/running_program.h"
#include "support/state_files.h"
#include "support/temp_world.h"
#include "support/unprivileged_run.h"
#include "support/wine_mode.h"

namespace {

namespace fs = std::filesystem;

enum class Hold { kOpenForReading, kOpenForWriting, kFlock, kPosixLock, kOfdLock };

// Another process that holds `path` as `hold` says until the holder goes.
class Holder {
 public:
  Holder(const std::string& path, Hold hold) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      bool writes =
          hold == Hold::kOpenForWriting || hold == Hold::kPosixLock || hold == Hold::kOfdLock;
      int fd = open(path.c_str(), writes ? O_RDWR : O_RDONLY);
      struct flock range {};
      range.l_type = F_WRLCK;
      range.l_whence = SEEK_SET;
      bool held = fd >= 0;
      if (held && hold == Hold::kFlock) held = flock(fd, LOCK_EX) == 0;
      if (held && hold == Hold::kPosixLock) held = fcntl(fd, F_SETLK, &range) == 0;
      if (held && hold == Hold::kOfdLock) held = fcntl(fd, F_OFD_SETLK, &range) == 0;
      char answer = held ? '1' : '0';
      if (write(ready[1], &answer, 1) != 1) _exit(1);
      for (;;) pause();
    }
    close(ready[1]);
    char answer = '0';
    held_ = pid_ > 0 && read(ready[0], &answer, 1) == 1 && answer == '1';
    close(ready[0]);
  }
  ~Holder() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  bool held() const { return held_; }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

class RefusedDeletionTest : public testing::Test {
 protected:
  void SetUp() override {
    MakeStateFile(Kazaa() + "/A.DAT", "E:\\KAZAA\\A.MP3");
    MakeStateFile(Defective(), "..\\KAZAA\\KAPUTT.AVI");
    MakeStateFile(Kazaa() + "/Z.DAT", "E:\\KAZAA\\Z.MP3");
    judged_ = TempWorld::ReadFile(Defective());
  }
  std::string Kazaa() const { return world_.DriveE() + "/KAZAA"; }
  std::string Start() const { return world_.DriveC() + "/START"; }
  std::string Defective() const { return Kazaa() + "/KAPUTT.DAT"; }

  // The run stopped right after the DEFEKT line, on the screen and in the
  // log, with the report of `message`; Z.DAT was never judged.
  void ExpectStoppedAtTheDefectiveFile(const ProgramRun& run, std::string_view message) {
    const std::string lines = Lines({"OK:     A.DAT - A.MP3", "DEFEKT: KAPUTT.DAT - KAPUTT.AVI"});
    EXPECT_TRUE(MaskAddress(run.output).ends_with(lines + Report(message))) << run.output;
    EXPECT_EQ(LogBody(Start() + "/datwacht.log"), "\r\n" + lines);
  }

  TempWorld world_;
  std::string judged_;
};

struct HoldCase {
  std::string name;
  Hold hold;
};

void PrintTo(const HoldCase& c, std::ostream* os) {
  *os << c.name;
}

const auto kHolds = testing::Values(
    HoldCase{"HeldOpenForReading", Hold::kOpenForReading},
    HoldCase{"HeldOpenForWriting", Hold::kOpenForWriting}, HoldCase{"Flock", Hold::kFlock},
    HoldCase{"PosixLock", Hold::kPosixLock}, HoldCase{"OfdLock", Hold::kOfdLock});

auto HoldName(const testing::TestParamInfo<HoldCase>& info) {
  return info.param.name;
}

class HeldFileTest : public RefusedDeletionTest, public testing::WithParamInterface<HoldCase> {};

TEST_P(HeldFileTest, AFileAnotherProgramHoldsIsNotDeleted) {
  SKIP_UNDER_WINE("an open or lock by a Linux process is no Windows share mode");
  Holder holder(Defective(), GetParam().hold);
  ASSERT_TRUE(holder.held());

  ProgramRun run = RunProgram({"E:\\KAZAA"}, Start());

  EXPECT_EQ(run.status, 70);
  ExpectStoppedAtTheDefectiveFile(run, "Zugriff nicht gestattet");
  EXPECT_EQ(TempWorld::ReadFile(Defective()), judged_);
}

INSTANTIATE_TEST_SUITE_P(Holds, HeldFileTest, kHolds, HoldName);

// A user who may delete the file but does not own it gets no lease: the
// locks are what it sees then. A user who owns it sees plain opens as well.
struct UnprivilegedCase {
  std::string name;
  Hold hold;
  bool owns_the_file;
};

void PrintTo(const UnprivilegedCase& c, std::ostream* os) {
  *os << c.name;
}

class UnprivilegedHeldFileTest : public RefusedDeletionTest,
                                 public testing::WithParamInterface<UnprivilegedCase> {};

TEST_P(UnprivilegedHeldFileTest, AFileAnotherProgramHoldsIsNotDeleted) {
  SKIP_UNDER_WINE("runs as another POSIX user and holds the file from a Linux process");
  const UnprivilegedCase& c = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make the files of another user";
  OpenTheWayTo(world_.root(), Start());
  OpenTheWayTo(world_.root(), Kazaa());
  OpenTheWayTo(world_.root(), world_.Prefix() + "/dosdevices");
  chmod(Start().c_str(), 0777);
  chmod(Kazaa().c_str(), 0777);
  for (const auto& entry : fs::directory_iterator(Kazaa())) {
    chmod(entry.path().c_str(), 0666);
    if (c.owns_the_file && chown(entry.path().c_str(), 65534, 65534) != 0)
      GTEST_SKIP() << "cannot give the files away";
  }
  Holder holder(Defective(), c.hold);
  ASSERT_TRUE(holder.held());

  ProgramRun run = RunUnprivileged({"E:\\KAZAA"}, Start());
  if (run.status >= 125 && run.status <= 127)
    GTEST_SKIP() << "cannot run the program as an unprivileged user here: " << run.status;

  EXPECT_EQ(run.status, 70);
  ExpectStoppedAtTheDefectiveFile(run, "Zugriff nicht gestattet");
  EXPECT_EQ(TempWorld::ReadFile(Defective()), judged_);
}

INSTANTIATE_TEST_SUITE_P(
    Holds, UnprivilegedHeldFileTest,
    testing::Values(UnprivilegedCase{"OwnerHeldOpenForReading", Hold::kOpenForReading, true},
                    UnprivilegedCase{"OwnerHeldOpenForWriting", Hold::kOpenForWriting, true},
                    UnprivilegedCase{"OwnerFlock", Hold::kFlock, true},
                    UnprivilegedCase{"OwnerPosixLock", Hold::kPosixLock, true},
                    UnprivilegedCase{"OwnerOfdLock", Hold::kOfdLock, true},
                    UnprivilegedCase{"OthersFlock", Hold::kFlock, false},
                    UnprivilegedCase{"OthersPosixLock", Hold::kPosixLock, false},
                    UnprivilegedCase{"OthersOfdLock", Hold::kOfdLock, false}),
    [](const testing::TestParamInfo<UnprivilegedCase>& info) { return info.param.name; });

// While the run waits in its open of KAPUTT.DAT, the name is given to
// something else: the run reads the file it opened, and the deletion finds
// the name no longer leads there.
struct SwapCase {
  std::string name;
  std::function<void(const std::string& name, const std::string& beside)> swap;
};

void PrintTo(const SwapCase& c, std::ostream* os) {
  *os << c.name;
}

class SwappedFileTest : public RefusedDeletionTest, public testing::WithParamInterface<SwapCase> {};

TEST_P(SwappedFileTest, AFileMovedInAfterTheCheckIsNotDeleted) {
  SKIP_UNDER_WINE(
      "Wine opens a file to look at its status, so the gate on its first open stops the run "
      "elsewhere");
  OpenGate gate(Defective());
  if (!gate.Available()) GTEST_SKIP() << "no open gate without root";
  const std::string beside = world_.DriveE() + "/OTHER.DAT";
  MakeStateFile(beside, "E:\\OTHER\\FILE.MP3");
  const std::string other = TempWorld::ReadFile(beside);

  RunningProgram running = StartProgram({"E:\\KAZAA"}, Start());
  bool held = gate.Hold();
  if (held) GetParam().swap(Defective(), beside);
  gate.Release();
  ProgramRun run = FinishProgramWithin(running, kHungAfterSeconds);

  ASSERT_TRUE(held) << run.output;
  EXPECT_EQ(run.status, 53);
  ExpectStoppedAtTheDefectiveFile(run, "Datei nicht gefunden");
  // What now has the name, and what it leads to, are as they were.
  EXPECT_EQ(TempWorld::ReadFile(Defective()), other);
  EXPECT_EQ(TempWorld::ReadFile(beside), other);
}

INSTANTIATE_TEST_SUITE_P(
    Swaps, SwappedFileTest,
    testing::Values(SwapCase{"AnotherFileMovedIn",
                             [](const std::string& name, const std::string& beside) {
                               fs::copy_file(beside, name + ".new");
                               fs::rename(name + ".new", name);
                             }},
                    SwapCase{"ALinkPutInItsPlace",
                             [](const std::string& name, const std::string& beside) {
                               fs::create_symlink(beside, name + ".new");
                               fs::rename(name + ".new", name);
                             }}),
    [](const testing::TestParamInfo<SwapCase>& info) { return info.param.name; });

}  // namespace
