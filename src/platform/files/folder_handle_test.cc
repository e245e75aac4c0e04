#include "platform/files/folder_handle.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>

#include "platform/folder_cache/folder_cache.h"
#include "support/temp_dos_world.h"

namespace files {

namespace {

// A folder E:\F holding x.txt, known to the folder cache; no handle is
// held before or after.
class FolderHandleTest : public testing::Test {
 protected:
  FolderHandleTest() : folder_(world_.DriveE() + "/F") {
    folder_cache::ForgetFolders();
    ReleaseFolderHandle();
    TempWorld::WriteFile(folder_ + "/x.txt", "old");
    EXPECT_TRUE(folder_cache::FindFolderEntry(folder_, "X.TXT"));
  }
  ~FolderHandleTest() override {
    ReleaseFolderHandle();
    folder_cache::ForgetFolders();
  }

  // What OpenListedFile reads of x.txt, or "-" when it opens nothing.
  std::string ReadX() {
    host::HostFile file = host::HostFile::kNone;
    if (OpenListedFile(folder_ + "/x.txt", host::HostReadOpen::kPlain, &file) !=
        host::HostError::kNone)
      return "-";
    char bytes[16];
    size_t got = 0;
    host::ReadHostFile(file, bytes, sizeof bytes, &got);
    host::CloseHostFile(file);
    return std::string(bytes, got);
  }

  // The folder made anew under its name, with an x.txt of its own; the old
  // one, moved aside, keeps its x.txt.
  void MakeFolderAnew() {
    std::filesystem::rename(folder_, folder_ + ".old");
    TempWorld::WriteFile(folder_ + "/x.txt", "new");
  }

  TempDosWorld world_;
  std::string folder_;
};

TEST_F(FolderHandleTest, OneHandleServesTheFolderUntilItIsReadAgain) {
  bool opened_now = false;
  host::HostFolder handle = FolderHandle(folder_, &opened_now);
  ASSERT_NE(handle, host::HostFolder::kNone);
  EXPECT_TRUE(opened_now);
  EXPECT_EQ(ReadX(), "old");
  EXPECT_EQ(FolderHandle(folder_, &opened_now), handle);
  EXPECT_FALSE(opened_now);
  MakeFolderAnew();
  // Until the cache reads the folder again, the handle stays on the old one.
  EXPECT_EQ(ReadX(), "old");
  EXPECT_FALSE(folder_cache::FindFolderEntry(folder_, "MISSING.TXT"));
  EXPECT_EQ(ReadX(), "new");
}

TEST_F(FolderHandleTest, ANewDosWorldTakesANewHandle) {
  EXPECT_EQ(ReadX(), "old");
  MakeFolderAnew();
  folder_cache::ForgetFolders();
  EXPECT_EQ(ReadX(), "new");
}

// With one free handle left, the folder's handle would take it from the
// file: the file is opened by its path instead, and the open succeeds.
TEST_F(FolderHandleTest, TheLastFreeHandleGoesToTheFile) {
  int next = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(next, 0);
  close(next);
  rlimit saved{};
  getrlimit(RLIMIT_NOFILE, &saved);
  rlimit tight = saved;
  tight.rlim_cur = rlim_t(next + 1);
  setrlimit(RLIMIT_NOFILE, &tight);
  host::HostFile file = host::HostFile::kNone;
  host::HostError error = OpenListedFile(folder_ + "/x.txt", host::HostReadOpen::kPlain, &file);
  setrlimit(RLIMIT_NOFILE, &saved);
  if (file != host::HostFile::kNone) host::CloseHostFile(file);
  EXPECT_EQ(error, host::HostError::kNone);
}

}  // namespace

}  // namespace files
