// What the host refuses, and how each file service says so: a file or
// folder closed to the user, no free handle left, a file another program
// holds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "files_test.h"
#include "support/posix_process.h"

namespace files {

namespace {

namespace fs = std::filesystem;

TEST_F(FileServicesTest, RefusalsByTheHostAre75) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  TempWorld::WriteFile(start_ + "/closed/secret.txt", "x");
  const common::FileNumber secret = OpenRandom("closed\\secret.txt");
  const FileIdentity judged = IdentityOf(secret);
  CloseFile(secret);
  chmod((start_ + "/closed/secret.txt").c_str(), 0);
  chmod((start_ + "/closed").c_str(), 0555);
  EXPECT_EQ(ErrorOf([] { OpenTextRead("closed\\secret.txt"); }), 75);
  EXPECT_EQ(ErrorOf([] { OpenTextWrite("closed\\new.txt"); }), 75);
  EXPECT_EQ(ErrorOf([&] { DeleteJudgedFile("closed\\secret.txt", judged); }), 75);
}

TEST_F(FileServicesTest, WithoutAFreeHandleWritingIs67AndRandomAccess75) {
  CloseFile(OpenRandom("locked.dat"));  // the folder is known before
  // Stored while `none` holds the handles and compared after its scope ends, when handles are free
  // again.
  int write_error, random_error, read_error;
  {
    NoFreeHandles none;
    write_error = ErrorOf([] { OpenTextWrite("new.txt"); });
    random_error = ErrorOf([] { OpenRandom("locked.dat"); });
    read_error = ErrorOf([] { OpenTextRead("locked.dat"); });
  }
  EXPECT_EQ(write_error, 67);
  EXPECT_EQ(random_error, 75);
  // The file does exist: 53 is what a lack of handles gives when opening to read.
  EXPECT_EQ(read_error, 53);
}

// A program that runs holds its file: Linux refuses to write it, as DOS
// refused a file another program had open.
TEST_F(FileServicesTest, AFileAnotherProgramHoldsIs70ForWritingAndReadOnlyForRandomAccess) {
  std::string program = start_ + "/prog";
  fs::copy_file("/bin/sleep", program);
  chmod(program.c_str(), 0755);
  pid_t pid = 0;
  char* argv[] = {program.data(), const_cast<char*>("600"), nullptr};
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
  std::string exe = "/proc/" + std::to_string(pid) + "/exe";
  // Until the child runs the copy: on a busy machine that may take long.
  for (int i = 0; i < 150000 && fs::read_symlink(exe) != program; ++i) usleep(2000);
  int probe = open(program.c_str(), O_WRONLY);
  if (probe >= 0) {
    close(probe);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    GTEST_SKIP() << "this kernel lets a running program's file be written";
  }
  int write_error = ErrorOf([] { OpenTextWrite("PROG"); });
  int length = -1;
  int random_error = ErrorOf([&] {
    common::FileNumber file = OpenRandom("prog");
    length = int(FileLength(file));
    CloseFile(file);
  });
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  EXPECT_EQ(write_error, 70);
  EXPECT_EQ(random_error, 0);
  EXPECT_EQ(length, int(fs::file_size(program)));
}

}  // namespace

}  // namespace files
