#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files/file_deletion.h"
#include "platform/files/file_table.h"
#include "platform/files/random_files.h"
#include "support/full_disk.h"
#include "support/temp_dos_world.h"
#include "support/test_helpers.h"

namespace {

namespace fs = std::filesystem;

class PendingLinesTest : public testing::Test {
 protected:
  ~PendingLinesTest() override {
    try {
      CloseAllFiles();
    } catch (const RunTimeError&) {
    }
  }
  std::string Start() const { return world_.DriveC() + "/START"; }

  TempDosWorld world_;
};

// Lines are held back until they are written out on demand, not one write
// per line; a file not open for writing has nothing to write out.
TEST_F(PendingLinesTest, BufferedLinesReachTheFileWhenWrittenOut) {
  FileNumber log = OpenTextWrite("datwacht.log");
  WriteLine(log, "eins");
  WriteLine(log, "zwei");
  EXPECT_EQ(TempWorld::ReadFile(Start() + "/datwacht.log"), "");
  WritePendingLines(log);
  EXPECT_EQ(TempWorld::ReadFile(Start() + "/datwacht.log"), "eins\r\nzwei\r\n");
  WritePendingLines(log);
  WriteLine(log, "drei");
  CloseFile(log);
  EXPECT_EQ(TempWorld::ReadFile(Start() + "/datwacht.log"), "eins\r\nzwei\r\ndrei\r\n");
  EXPECT_EQ(ErrorOf([&] { WritePendingLines(log); }), 0);
  EXPECT_EQ(ErrorOf([] { WritePendingLines(0); }), 0);
}

TEST_F(PendingLinesTest, AFullDiskIs61AtOnce) {
  if (!MakeFullDisk(Start() + "/full.txt")) GTEST_SKIP() << "no device can be made here";
  FileNumber full = OpenTextWrite("full.txt");
  WriteLine(full, "verloren");
  EXPECT_EQ(ErrorOf([&] { WritePendingLines(full); }), 61);
}

// The deletion of a file that was read takes only that file: a name that
// now leads elsewhere, or that was read as empty, deletes nothing.
TEST_F(PendingLinesTest, AJudgedFileIsDeletedOnlyByItsOwnIdentity) {
  TempWorld::WriteFile(Start() + "/A.DAT", "a");
  TempWorld::WriteFile(Start() + "/B.DAT", "b");
  FileNumber a = OpenRandom("A.DAT");
  const FileIdentity judged = IdentityOf(a);
  CloseFile(a);
  EXPECT_NE(judged.inode, 0u);
  EXPECT_EQ(ErrorOf([&] { DeleteJudgedFile("B.DAT", judged); }), 53);
  EXPECT_EQ(ErrorOf([] { DeleteJudgedFile("B.DAT", FileIdentity{}); }), 53);
  EXPECT_TRUE(TempWorld::Exists(Start() + "/B.DAT"));
  EXPECT_EQ(ErrorOf([&] { DeleteJudgedFile("A.DAT", judged); }), 0);
  EXPECT_FALSE(TempWorld::Exists(Start() + "/A.DAT"));
}

}  // namespace
