// The ways a deletion of a defective file is refused: another program holds
// the file open or locked (70), or the name no longer names the file that
// was read (53). The file stays, its DEFEKT line is on record, and the run
// ends with the error's report.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "common/cp850.h"
#include "support/file_holder.h"
#include "support/open_gate.h"
#include "support/program_deadline.h"
#include "support/run_program.h"
#include "support/run_texts.h"
#include "support/running_program.h"
#include "support/state_files.h"
#include "support/temp_world.h"
#include "support/unprivileged_run.h"
#include "support/wine_mode.h"

using common::operator""_cp850;

namespace {

namespace fs = std::filesystem;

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

// A move into the quarantine is refused alike, and says on standard error
// which file is held and by whom, most likely.
TEST_P(HeldFileTest, AFileAnotherProgramHoldsIsNotMoved) {
  SKIP_UNDER_WINE("an open or lock by a Linux process is no Windows share mode");
  const std::string quarantine = world_.DriveE() + "/Q";
  TempWorld::MakeFolder(quarantine);
  Holder holder(Defective(), GetParam().hold);
  ASSERT_TRUE(holder.held());

  ProgramRun run = RunProgram({"E:\\KAZAA", "/move:E:\\Q"}, Start());

  EXPECT_EQ(run.status, 70);
  ExpectStoppedAtTheDefectiveFile(run, "Zugriff nicht gestattet");
  EXPECT_EQ(TempWorld::ReadFile(Defective()), judged_);
  EXPECT_TRUE(fs::is_empty(quarantine));
  EXPECT_NE(
      run.error_output.find("DATWACHT: Fehler 70 (Zugriff nicht gestattet): "
                            "E:\\KAZAA\\KAPUTT.DAT - die Datei hält ein anderes "
                            "Programm, wohl ein laufendes Download-Programm, offen.\r\n"_cp850),
      std::string::npos)
      << run.error_output;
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

// While the run waits in an open of KAPUTT.DAT (the reading's, or the
// deletion's own), the name is given to something else: another file, a
// link, or the scan folder is renamed and a link to another folder that
// holds a KAPUTT.DAT put in its place. The run deletes nothing and ends with
// 53: neither what the name leads to now, nor the file that was read,
// wherever it went.
struct SwapPaths {
  std::string name;    // KAPUTT.DAT in the scan folder
  std::string beside;  // another state file, outside the scan folder
  std::string kazaa;   // the scan folder
};

struct SwapCase {
  std::string name;
  bool at_the_deletion;  // else at the reading
  // Gives the name to `beside`'s bytes; returns where the file read is now,
  // or "" when it is gone.
  std::function<std::string(const SwapPaths& at)> swap;
};

void PrintTo(const SwapCase& c, std::ostream* os) {
  *os << c.name;
}

std::string GiveTheNameAway(const SwapPaths& at) {
  fs::copy_file(at.beside, at.name + ".new");
  fs::rename(at.name + ".new", at.name);
  return "";
}

// The scan folder goes to KAZAA.OLD, and a link to a folder with a KAPUTT.DAT
// of other bytes takes its place.
std::string SwapTheFolder(const SwapPaths& at) {
  const std::string elsewhere = at.kazaa + ".ELSEWHERE";
  fs::create_directory(elsewhere);
  fs::copy_file(at.beside, elsewhere + "/KAPUTT.DAT");
  fs::rename(at.kazaa, at.kazaa + ".OLD");
  fs::create_directory_symlink(elsewhere, at.kazaa);
  return at.kazaa + ".OLD/KAPUTT.DAT";
}

class SwappedFileTest : public RefusedDeletionTest, public testing::WithParamInterface<SwapCase> {
 protected:
  // Runs with `arguments`, swaps at the case's open, and checks that the run
  // ended with 53 and that what now has the name, what it leads to, and the
  // file read are as they were.
  void RunAndSwap(const std::vector<std::string>& arguments) {
    const SwapCase& c = GetParam();
    OpenGate gate(Defective());
    if (!gate.Available()) GTEST_SKIP() << "no open gate without root";
    const SwapPaths at{Defective(), world_.DriveE() + "/OTHER.DAT", Kazaa()};
    MakeStateFile(at.beside, "E:\\OTHER\\FILE.MP3");
    const std::string other = TempWorld::ReadFile(at.beside);

    RunningProgram running = StartProgram(arguments, Start());
    bool held = c.at_the_deletion ? gate.Pass() && gate.Hold() : gate.Hold();
    std::string read_now;
    if (held) read_now = c.swap(at);
    gate.Release();
    ProgramRun run = FinishProgramWithin(running, kHungAfterSeconds);

    ASSERT_TRUE(held) << run.output;
    EXPECT_EQ(run.status, 53);
    ExpectStoppedAtTheDefectiveFile(run, "Datei nicht gefunden");
    EXPECT_EQ(TempWorld::ReadFile(at.name), other);
    EXPECT_EQ(TempWorld::ReadFile(at.beside), other);
    if (!read_now.empty()) {
      EXPECT_EQ(TempWorld::ReadFile(read_now), judged_);
    }
  }
};

TEST_P(SwappedFileTest, NothingIsDeletedButTheFileReadWhereItWasRead) {
  SKIP_UNDER_WINE(
      "Wine opens a file to look at its status, so the gate on its first open stops the run "
      "elsewhere");
  RunAndSwap({"E:\\KAZAA"});
}

// A move into the quarantine is refused alike: nothing goes there.
TEST_P(SwappedFileTest, NothingIsMoved) {
  SKIP_UNDER_WINE(
      "Wine opens a file to look at its status, so the gate on its first open stops the run "
      "elsewhere");
  const std::string quarantine = world_.DriveE() + "/Q";
  TempWorld::MakeFolder(quarantine);
  RunAndSwap({"E:\\KAZAA", "/move:E:\\Q"});
  EXPECT_TRUE(fs::is_empty(quarantine));
}

INSTANTIATE_TEST_SUITE_P(
    Swaps, SwappedFileTest,
    testing::Values(SwapCase{"AnotherFileMovedIn", false, GiveTheNameAway},
                    SwapCase{"ALinkPutInItsPlace", false,
                             [](const SwapPaths& at) {
                               fs::create_symlink(at.beside, at.name + ".new");
                               fs::rename(at.name + ".new", at.name);
                               return std::string();
                             }},
                    SwapCase{"AnotherFileMovedInAtTheDeletion", true, GiveTheNameAway},
                    SwapCase{"TheFolderSwappedForALinkAtTheDeletion", true, SwapTheFolder},
                    // And the file read moved away from the renamed folder: the name
                    // is found neither in the folder held nor, by the path, anywhere.
                    SwapCase{"TheFolderSwappedAndTheFileMovedAwayAtTheDeletion", true,
                             [](const SwapPaths& at) {
                               const std::string read = SwapTheFolder(at);
                               const std::string moved = at.kazaa + ".MOVED.DAT";
                               fs::rename(read, moved);
                               return moved;
                             }}),
    [](const testing::TestParamInfo<SwapCase>& info) { return info.param.name; });

}  // namespace
