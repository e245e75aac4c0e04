#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/files/file_deletion.h"
#include "platform/files/file_table.h"
#include "platform/files/random_files.h"
#include "platform/run_end/run_time_error.h"
#include "support/full_disk.h"
#include "support/posix_process.h"
#include "support/temp_dos_world.h"
#include "support/test_helpers.h"

namespace fs = std::filesystem;

namespace {

// C:\START holds a file, a read-only file, a folder and a name on a full
// disk; every file is closed afterwards.
class FileServicesTest : public testing::Test {
 protected:
  FileServicesTest() : start_(world_.DriveC() + "/START") {
    TempWorld::WriteFile(start_ + "/Kazaa Song.dat", "0123456789");
    TempWorld::WriteFile(start_ + "/locked.dat", "locked");
    chmod((start_ + "/locked.dat").c_str(), 0444);
    TempWorld::MakeFolder(start_ + "/sub");
    full_disk_ = MakeFullDisk(start_ + "/full.txt");
  }
  ~FileServicesTest() override {
    try {
      CloseAllFiles();
    } catch (const RunTimeError&) {
    }
  }

  TempDosWorld world_;
  std::string start_;
  bool full_disk_ = false;
};

// Deleted as the program deletes a file it read: by the identity a reading
// of the name gives, none where the name cannot be read.
void DeleteAsRead(const Text& name) {
  FileIdentity judged;
  try {
    const FileNumber file = OpenRandom(name);
    judged = IdentityOf(file);
    CloseFile(file);
  } catch (const RunTimeError&) {
  }
  DeleteJudgedFile(name, judged);
}

struct ErrorCase {
  std::string name;
  std::function<void()> action;
  int error;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
  *os << c.name;
}

class FileErrorTest : public FileServicesTest, public testing::WithParamInterface<ErrorCase> {};

TEST_P(FileErrorTest, RaisesItsNumber) {
  if (GetParam().name.starts_with("FullDisk") && !full_disk_) GTEST_SKIP() << "no device here";
  EXPECT_EQ(ErrorOf(GetParam().action), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Services, FileErrorTest,
    testing::Values(ErrorCase{"ReadMissing", [] { OpenTextRead("missing.txt"); }, 53},
                    ErrorCase{"ReadInMissingFolder", [] { OpenTextRead("nix\\a.txt"); }, 76},
                    ErrorCase{"WriteInMissingFolder", [] { OpenTextWrite("nix\\a.txt"); }, 76},
                    ErrorCase{"RandomInMissingFolder", [] { OpenRandom("nix\\a.dat"); }, 76},
                    ErrorCase{"RandomOnMissingDrive", [] { OpenRandom("Q:\\a.dat"); }, 76},
                    ErrorCase{"DeleteMissing", [] { DeleteAsRead("missing.txt"); }, 53},
                    ErrorCase{"DeleteInMissingFolder", [] { DeleteAsRead("nix\\a.txt"); }, 76},
                    ErrorCase{"ReadAFolder", [] { OpenTextRead("sub"); }, 75},
                    ErrorCase{"WriteAFolder", [] { OpenTextWrite("SUB"); }, 75},
                    ErrorCase{"DeleteAFolder", [] { DeleteAsRead("sub"); }, 75},
                    ErrorCase{"WriteReadOnly", [] { OpenTextWrite("LOCKED.DAT"); }, 75},
                    ErrorCase{"DeleteReadOnly", [] { DeleteAsRead("locked.dat"); }, 75},
                    ErrorCase{"PlusInName", [] { OpenTextRead("a+b.txt"); }, 64},
                    ErrorCase{"ColonInName", [] { OpenTextWrite("ab:c.txt"); }, 64},
                    ErrorCase{"ControlInName", [] { DeleteAsRead("a\tb"); }, 64},
                    ErrorCase{"EmptyName", [] { OpenRandom(""); }, 64},
                    ErrorCase{"WildcardNotCreated", [] { OpenTextWrite("*.dat"); }, 64},
                    ErrorCase{"TooLong", [] { OpenTextWrite(std::string(300, 'A')); }, 64},
                    ErrorCase{"DeleteOpenForReading",
                              [] {
                                OpenTextRead("kazaa song.dat");
                                DeleteAsRead("KAZAAS~1.DAT");
                              },
                              55},
                    ErrorCase{"DeleteOpenForRandom",
                              [] {
                                OpenRandom("KAZAAS~1.DAT");
                                DeleteAsRead("Kazaa Song.dat");
                              },
                              55},
                    ErrorCase{"FullDiskOnClose",
                              [] {
                                FileNumber file = OpenTextWrite("full.txt");
                                WriteLine(file, "line");
                                CloseFile(file);
                              },
                              61},
                    ErrorCase{"FullDiskWhenTheBufferFills",
                              [] {
                                FileNumber file = OpenTextWrite("FULL.TXT");
                                for (int i = 0; i < 10000; ++i)
                                  WriteLine(file, std::string(70, 'x'));
                              },
                              61},
                    ErrorCase{"ReadPastTheEnd",
                              [] {
                                FileNumber file = OpenTextRead("sub\\..\\locked.dat");
                                ReadLine(file);
                                ReadLine(file);
                              },
                              62},
                    ErrorCase{"NotOpen", [] { ReadLine(7); }, 52}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

TEST_F(FileServicesTest, RefusalsByTheHostAre75) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  TempWorld::WriteFile(start_ + "/closed/secret.txt", "x");
  const FileNumber secret = OpenRandom("closed\\secret.txt");
  const FileIdentity judged = IdentityOf(secret);
  CloseFile(secret);
  chmod((start_ + "/closed/secret.txt").c_str(), 0);
  chmod((start_ + "/closed").c_str(), 0555);
  EXPECT_EQ(ErrorOf([] { OpenTextRead("closed\\secret.txt"); }), 75);
  EXPECT_EQ(ErrorOf([] { OpenTextWrite("closed\\new.txt"); }), 75);
  EXPECT_EQ(ErrorOf([&] { DeleteJudgedFile("closed\\secret.txt", judged); }), 75);
}

TEST_F(FileServicesTest, ARandomOpenOfAMissingNameReadsEmptyAndCreatesNothing) {
  FileNumber file = OpenRandom("GONE~1.DAT");
  EXPECT_EQ(FileLength(file), 0);
  Text block = "old";
  ReadBlock(file, 1, 3, block);
  EXPECT_EQ(block, std::string(3, '\0'));
  CloseFile(file);
  EXPECT_FALSE(TempWorld::Exists(start_ + "/GONE~1.DAT"));
  EXPECT_EQ(ErrorOf([] { DeleteAsRead("GONE~1.DAT"); }), 53);
}

TEST_F(FileServicesTest, ARandomOpenReadsReadOnlyFilesAndBytesPastTheEndAreZero) {
  FileNumber file = OpenRandom("locked.DAT");
  EXPECT_EQ(FileLength(file), 6);
  // One block read into again and again, as the check does: nothing of an
  // earlier reading stays in it.
  Text block;
  ReadBlock(file, 5, 4, block);
  EXPECT_EQ(block, std::string("ed\0\0", 4));
  CloseFile(file);
  file = OpenRandom("kazaas~1.dat");
  EXPECT_EQ(FileLength(file), 10);
  ReadBlock(file, 1, 2, block);
  EXPECT_EQ(block, "01");
  ReadBlock(file, 10, 1, block);
  EXPECT_EQ(block, "9");
}

TEST_F(FileServicesTest, WrittenLinesEndInCrLfAndANewFileIsFoundByItsAlias) {
  FileNumber file = OpenTextWrite("Neue Liste.txt");
  WriteLine(file, "eins");
  WriteLine(file, "zw\x94lf");
  CloseFile(file);
  CloseFile(file);  // closed already: no effect
  EXPECT_EQ(TempWorld::ReadFile(start_ + "/Neue Liste.txt"), "eins\r\nzw\x94lf\r\n");
  file = OpenTextRead("NEUELI~1.TXT");
  EXPECT_EQ(ReadLine(file), "eins");
  EXPECT_FALSE(AtEndOfData(file));
  EXPECT_EQ(ReadLine(file), "zw\x94lf");
  EXPECT_TRUE(AtEndOfData(file));
  CloseFile(file);
  // Writing an existing file empties it.
  CloseFile(OpenTextWrite("neue liste.TXT"));
  EXPECT_EQ(TempWorld::ReadFile(start_ + "/Neue Liste.txt"), "");
}

TEST_F(FileServicesTest, ADeletedFileIsGoneForLaterNames) {
  DeleteAsRead("KAZAAS~1.DAT");
  EXPECT_FALSE(TempWorld::Exists(start_ + "/Kazaa Song.dat"));
  EXPECT_EQ(ErrorOf([] { OpenTextRead("kazaa song.dat"); }), 53);
  // The read-only file is still there, whoever runs the program.
  EXPECT_EQ(ErrorOf([] { DeleteAsRead("locked.dat"); }), 75);
  EXPECT_TRUE(TempWorld::Exists(start_ + "/locked.dat"));
}

TEST_F(FileServicesTest, CloseAllWritesEveryBufferAndGoesOnPastAFailure) {
  FileNumber full = OpenTextWrite("full.txt");
  FileNumber log = OpenTextWrite("log.txt");
  WriteLine(full, "lost");
  WriteLine(log, "kept");
  EXPECT_EQ(ErrorOf([] { CloseAllFiles(); }), 61);
  EXPECT_EQ(TempWorld::ReadFile(start_ + "/log.txt"), "kept\r\n");
  EXPECT_EQ(ErrorOf([&] { WriteLine(log, "x"); }), 52);
}

TEST_F(FileServicesTest, WithoutAFreeHandleWritingIs67AndRandomAccess75) {
  CloseFile(OpenRandom("locked.dat"));  // the folder is known before
  int write_error, random_error, read_error;
  {
    NoFreeHandles none;
    write_error = ErrorOf([] { OpenTextWrite("new.txt"); });
    random_error = ErrorOf([] { OpenRandom("locked.dat"); });
    read_error = ErrorOf([] { OpenTextRead("locked.dat"); });
  }
  EXPECT_EQ(write_error, 67);
  EXPECT_EQ(random_error, 75);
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
    FileNumber file = OpenRandom("prog");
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
