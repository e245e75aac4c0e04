#include "platform/folder_cache/folder_stamp.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/temp_world.h"

namespace folder_cache {

namespace {

// A folder whose modification time the test sets, long past so that it
// counts as settled.
class FolderStampTest : public testing::Test {
 protected:
  FolderStampTest() : folder_(world_.DriveE() + "/F") {
    TempWorld::MakeFolder(folder_);
    SetTime(1000000000);
  }

  void SetTime(time_t seconds) {
    timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, folder_.c_str(), times, 0), 0);
  }

  FolderStamp Now() {
    host::HostStatus status;
    EXPECT_EQ(host::StatHostPath(folder_, true, &status), host::HostError::kNone);
    return StampOf(status);
  }

  TempWorld world_;
  std::string folder_;
};

TEST_F(FolderStampTest, AChangedTimeIsAChange) {
  FolderStamp stamp = Now();
  EXPECT_FALSE(stamp.unsettled);
  EXPECT_FALSE(HostChangedSince(folder_, stamp, true));
  SetTime(1000000001);
  EXPECT_TRUE(HostChangedSince(folder_, stamp, true));
  // The program's own change, known already.
  RenewStamp(folder_, stamp);
  EXPECT_FALSE(HostChangedSince(folder_, stamp, true));
}

TEST_F(FolderStampTest, AFolderChangedJustNowMayChangeAgainUnseen) {
  ASSERT_EQ(utimensat(AT_FDCWD, folder_.c_str(), nullptr, 0), 0);
  FolderStamp stamp = Now();
  EXPECT_TRUE(stamp.unsettled);
  EXPECT_TRUE(HostChangedSince(folder_, stamp, true));
}

// Another's change in the same tick as the program's own would carry the
// time the program takes for its own.
TEST_F(FolderStampTest, TheProgramsOwnChangeLeavesAnUnsettledFolderToBeReadAgain) {
  ASSERT_EQ(utimensat(AT_FDCWD, folder_.c_str(), nullptr, 0), 0);
  FolderStamp stamp = Now();
  ASSERT_TRUE(stamp.unsettled);
  // A host whose folder times lag the clock shows a settled time now.
  SetTime(1000000000);
  RenewStamp(folder_, stamp);
  EXPECT_TRUE(HostChangedSince(folder_, stamp, true));
}

TEST_F(FolderStampTest, AFolderGoneHasChangedOnlyWhenItWasThere) {
  FolderStamp stamp = Now();
  std::filesystem::remove(folder_);
  EXPECT_TRUE(HostChangedSince(folder_, stamp, true));
  EXPECT_FALSE(HostChangedSince(folder_, FolderStamp{}, false));
}

}  // namespace

}  // namespace folder_cache
