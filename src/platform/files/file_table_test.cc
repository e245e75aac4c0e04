#include "platform/files/file_table.h"

#include <gtest/gtest.h>

#include <filesystem>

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

}  // namespace
