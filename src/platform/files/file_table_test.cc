/*
 * Drives text files through open, write, read and close on a temporary DOS drive, then checks the
 * bytes that reach the host file and the error number each failing step raises. Lines stay in a
 * buffer until they are written out on demand, the buffer fills or the file is closed, so a full
 * disk can show itself at any of these points. Both fixtures close leftover files when they end,
 * so a test may stop with files still open.
 */
#include "platform/files/file_table.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "files_test.h"
#include "support/full_disk.h"
#include "support/temp_dos_world.h"
#include "support/test_helpers.h"

namespace files {

namespace {

namespace fs = std::filesystem;

class PendingLinesTest : public testing::Test {
 protected:
  // An exception leaving a destructor would end the whole test program, and closing raises again
  // when held lines cannot be written. The body runs before world_ is destroyed, so the folder
  // still exists while files are closed.
  ~PendingLinesTest() override {
    try {
      CloseAllFiles();
    } catch (const run_end::RunTimeError&) {
    }
  }
  std::string Start() const { return world_.DriveC() + "/START"; }

  TempDosWorld world_;
};

// Lines are held back until they are written out on demand, not one write
// per line; a file not open for writing has nothing to write out.
TEST_F(PendingLinesTest, BufferedLinesReachTheFileWhenWrittenOut) {
  common::FileNumber log = OpenTextWrite("datwacht.log");
  WriteLine(log, "eins");
  WriteLine(log, "zwei");
  EXPECT_EQ(TempWorld::ReadFile(Start() + "/datwacht.log"), "");
  WritePendingLines(log);
  EXPECT_EQ(TempWorld::ReadFile(Start() + "/datwacht.log"), "eins\r\nzwei\r\n");
  // Nothing is pending here; the final comparison would show "eins" and "zwei" twice if lines
  // written out stayed in the buffer.
  WritePendingLines(log);
  WriteLine(log, "drei");
  CloseFile(log);
  EXPECT_EQ(TempWorld::ReadFile(Start() + "/datwacht.log"), "eins\r\nzwei\r\ndrei\r\n");
  EXPECT_EQ(ErrorOf([&] { WritePendingLines(log); }), 0);
  EXPECT_EQ(ErrorOf([] { WritePendingLines(0); }), 0);
}

TEST_F(PendingLinesTest, AFullDiskIs61AtOnce) {
  if (!MakeFullDisk(Start() + "/full.txt")) GTEST_SKIP() << "no device can be made here";
  common::FileNumber full = OpenTextWrite("full.txt");
  WriteLine(full, "verloren");
  // WriteLine stands outside ErrorOf, so it must succeed: the error belongs to the writing out,
  // with no close needed.
  EXPECT_EQ(ErrorOf([&] { WritePendingLines(full); }), 61);
}

// Text files for reading and writing, in the world of the file services.
using TextFileTest = FileServicesTest;

// A suite of its own lets these cases be instantiated apart from other users of FileErrorTest.
class TextFileErrorTest : public FileErrorTest {};

TEST_P(TextFileErrorTest, RaisesItsNumber) {
  ExpectItsNumber();
}

INSTANTIATE_TEST_SUITE_P(
    Services, TextFileErrorTest,
    testing::Values(ErrorCase{"ReadMissing", [] { OpenTextRead("missing.txt"); }, 53},
                    ErrorCase{"ReadInMissingFolder", [] { OpenTextRead("nix\\a.txt"); }, 76},
                    ErrorCase{"WriteInMissingFolder", [] { OpenTextWrite("nix\\a.txt"); }, 76},
                    ErrorCase{"ReadAFolder", [] { OpenTextRead("sub"); }, 75},
                    ErrorCase{"WriteAFolder", [] { OpenTextWrite("SUB"); }, 75},
                    ErrorCase{"WriteReadOnly", [] { OpenTextWrite("LOCKED.DAT"); }, 75},
                    ErrorCase{"FullDiskOnClose",
                              [] {
                                common::FileNumber file = OpenTextWrite("full.txt");
                                WriteLine(file, "line");
                                // The short line only waits in the buffer, so the failure comes up
                                // here.
                                CloseFile(file);
                              },
                              61},
                    ErrorCase{"FullDiskWhenTheBufferFills",
                              [] {
                                common::FileNumber file = OpenTextWrite("FULL.TXT");
                                // Each line takes 72 bytes with its CR and LF, 720,000 in all, so
                                // the buffer must be written out long before the loop ends,
                                // without a close.
                                for (int i = 0; i < 10000; ++i)
                                  WriteLine(file, std::string(70, 'x'));
                              },
                              61},
                    ErrorCase{"ReadPastTheEnd",
                              [] {
                                // The file holds "locked" with no line end: the first ReadLine
                                // takes it all and the second finds nothing left.
                                common::FileNumber file = OpenTextRead("sub\\..\\locked.dat");
                                ReadLine(file);
                                ReadLine(file);
                              },
                              62},
                    ErrorCase{"NotOpen", [] { ReadLine(7); }, 52}),
    ErrorCaseName);

TEST_F(TextFileTest, WrittenLinesEndInCrLfAndANewFileIsFoundByItsAlias) {
  common::FileNumber file = OpenTextWrite("Neue Liste.txt");
  WriteLine(file, "eins");
  WriteLine(file, "zw\x94lf");
  CloseFile(file);
  CloseFile(file);  // closed already: no effect
  EXPECT_EQ(TempWorld::ReadFile(start_ + "/Neue Liste.txt"), "eins\r\nzw\x94lf\r\n");
  // The alias drops the space, keeps six letters and adds ~1.
  file = OpenTextRead("NEUELI~1.TXT");
  EXPECT_EQ(ReadLine(file), "eins");
  EXPECT_FALSE(AtEndOfData(file));
  EXPECT_EQ(ReadLine(file), "zw\x94lf");
  EXPECT_TRUE(AtEndOfData(file));
  CloseFile(file);
  // Writing an existing file empties it.
  CloseFile(OpenTextWrite("neue liste.TXT"));
  // Reading by the first spelling shows that the other spelling reached the same file.
  EXPECT_EQ(TempWorld::ReadFile(start_ + "/Neue Liste.txt"), "");
}

TEST_F(TextFileTest, CloseAllWritesEveryBufferAndGoesOnPastAFailure) {
  if (!full_disk_) GTEST_SKIP() << "no device here";
  common::FileNumber full = OpenTextWrite("full.txt");
  common::FileNumber log = OpenTextWrite("log.txt");
  WriteLine(full, "lost");
  WriteLine(log, "kept");
  EXPECT_EQ(ErrorOf([] { CloseAllFiles(); }), 61);
  EXPECT_EQ(TempWorld::ReadFile(start_ + "/log.txt"), "kept\r\n");
  // The number is closed even though CloseAllFiles raised an error.
  EXPECT_EQ(ErrorOf([&] { WriteLine(log, "x"); }), 52);
}

}  // namespace

}  // namespace files
