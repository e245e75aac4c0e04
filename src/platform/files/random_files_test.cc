/*
 * Checks random opens and reads by position: a missing file opens as empty, while a missing folder
 * or drive raises an error at the open.
 */
#include "platform/files/random_files.h"

#include <gtest/gtest.h>

#include "files_test.h"

namespace files {

namespace {

using RandomFileTest = FileServicesTest;

// A suite of its own, so that the cases instantiated below run under this name only.
class RandomFileErrorTest : public FileErrorTest {};

TEST_P(RandomFileErrorTest, RaisesItsNumber) {
  ExpectItsNumber();
}

INSTANTIATE_TEST_SUITE_P(
    Services, RandomFileErrorTest,
    testing::Values(ErrorCase{"RandomInMissingFolder", [] { OpenRandom("nix\\a.dat"); }, 76},
                    ErrorCase{"RandomOnMissingDrive", [] { OpenRandom("Q:\\a.dat"); }, 76}),
    ErrorCaseName);

TEST_F(RandomFileTest, ARandomOpenOfAMissingNameReadsEmptyAndCreatesNothing) {
  common::FileNumber file = OpenRandom("GONE~1.DAT");
  EXPECT_EQ(FileLength(file), 0);
  // Starts with three bytes of other content, so a read that left the block alone would fail.
  common::Text block = "old";
  ReadBlock(file, 1, 3, block);
  EXPECT_EQ(block, std::string(3, '\0'));
  CloseFile(file);
  EXPECT_FALSE(TempWorld::Exists(start_ + "/GONE~1.DAT"));
  EXPECT_EQ(ErrorOf([] { DeleteAsRead("GONE~1.DAT"); }), 53);
}

TEST_F(RandomFileTest, ARandomOpenReadsReadOnlyFilesAndBytesPastTheEndAreZero) {
  common::FileNumber file = OpenRandom("locked.DAT");
  EXPECT_EQ(FileLength(file), 6);
  // One block read into again and again, as the check does: nothing of an
  // earlier reading stays in it.
  common::Text block;
  // Position 5 is offset 4 of 6 bytes: two are read, the next read gets none, and two zeros
  // remain.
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

}  // namespace

}  // namespace files
