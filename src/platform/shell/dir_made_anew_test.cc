#include <gtest/gtest.h>

#include <filesystem>

#include "platform/folder_cache/folder_cache.h"
#include "platform/shell/command_shell.h"
#include "support/temp_dos_world.h"

namespace shell {

namespace {

// The size "dir" shows for X.TXT in E:\F, or "-" when it shows no such line.
std::string ListedSize(const TempWorld& world) {
  CommandShell("dir E:\\F >C:\\START\\list.txt");
  std::string listing = TempWorld::ReadFile(world.DriveC() + "/START/list.txt");
  size_t at = listing.find("\r\nX        TXT");
  if (at == std::string::npos) return "-";
  std::string size = listing.substr(at + 2 + 12, 14);
  return size.substr(size.find_first_not_of(' '));
}

// "dir" looks at its entries from the folder's handle, which the files
// opened later share: a folder made anew under the same name since the last
// listing must show its own entries, not those of the folder moved away.
TEST(DirMadeAnewTest, ShowsTheFolderThatStandsThereNow) {
  TempDosWorld world;
  folder_cache::ForgetFolders();
  std::string folder = world.DriveE() + "/F";
  TempWorld::WriteFile(folder + "/x.txt", "old");
  EXPECT_EQ(ListedSize(world), "3");
  std::filesystem::rename(folder, folder + ".old");
  TempWorld::WriteFile(folder + "/x.txt", "new one");
  EXPECT_EQ(ListedSize(world), "7");
  folder_cache::ForgetFolders();
}

}  // namespace

}  // namespace shell
