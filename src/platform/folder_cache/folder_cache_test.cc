#include "platform/folder_cache/folder_cache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>

#include "support/posix_process.h"
#include "support/temp_world.h"
#include "support/test_helpers.h"

namespace folder_cache {

namespace {

// A host folder of its own, forgotten by the cache before and after.
class FolderCacheTest : public testing::Test {
 protected:
  FolderCacheTest() : folder_(world_.DriveE() + "/F") { ForgetFolders(); }
  ~FolderCacheTest() override { ForgetFolders(); }

  void Make(const std::string& name) { TempWorld::WriteFile(folder_ + "/" + name, ""); }

  // The host name `name` leads to, or "-" for none.
  std::string Found(std::string_view name) {
    std::optional<FolderEntry> entry = FindFolderEntry(folder_, name);
    return entry ? std::string(entry->host_name) : "-";
  }

  std::string AliasOf(std::string_view name) {
    std::optional<FolderEntry> entry = FindFolderEntry(folder_, name);
    return entry ? std::string(entry->short_name) : "-";
  }

  TempWorld world_;
  std::string folder_;
};

TEST_F(FolderCacheTest, FindsByExactNameThenAnyCaseThenAlias) {
  for (const char* name : {"abc", "ABC", "Song.data", "x.DAT", "\xC3\xA4rger.txt"}) Make(name);
  struct Case {
    std::string typed;
    std::string host;
  } cases[] = {
      {"abc", "abc"},
      {"ABC", "ABC"},
      // Neither exactly: the first in dir's order.
      {"Abc", "ABC"},
      {"song.DATA", "Song.data"},
      {"SONG~1.DAT", "Song.data"},
      {"song~1.dat", "Song.data"},
      {"X.DAT", "x.DAT"},
      // CP850 0x84 is the host's UTF-8 "ä"; upper-casing leaves it alone.
      {"\x84RGER.TXT", "\xC3\xA4rger.txt"},
      {"\x8ERGER.TXT", "-"},
      {"Song", "-"},
      {"", "-"},
  };
  for (const Case& c : cases) EXPECT_EQ(Found(c.typed), c.host) << c.typed;
}

TEST_F(FolderCacheTest, GivesLongNamesTheirCp850FormAndListsInDirOrder) {
  for (const char* name : {"b", "_x", "A", "Zeta", "\xC3\xA4", "snow\xE2\x98\x83", "line\nfeed"})
    Make(name);
  std::vector<std::string> long_names;
  for (const FolderEntry& entry : ListFolderEntries(folder_))
    long_names.emplace_back(entry.long_name);
  EXPECT_EQ(long_names,
            (std::vector<std::string>{"A", "b", "line?feed", "snow?", "Zeta", "_x", "\x84"}));
  EXPECT_EQ(Found("snow?"), "snow\xE2\x98\x83");
  EXPECT_EQ(AliasOf("line?feed"), "LINE_F~1");
}

TEST_F(FolderCacheTest, AliasesStayWhenTheHostChangesTheFolder) {
  Make("long name m.txt");
  EXPECT_EQ(AliasOf("long name m.txt"), "LONGNA~1.TXT");
  // Sorts first, but comes later: the next number.
  Make("long name a.txt");
  EXPECT_EQ(AliasOf("long name a.txt"), "LONGNA~2.TXT");
  EXPECT_EQ(AliasOf("long name m.txt"), "LONGNA~1.TXT");
  std::filesystem::remove(folder_ + "/long name m.txt");
  EXPECT_EQ(ListFolderEntries(folder_).size(), 1u);
  EXPECT_EQ(Found("LONGNA~1.TXT"), "-");
}

// Such an alias is found by the long name alone, and still taken.
TEST_F(FolderCacheTest, AnAliasThatIsTheLongNameUpperCasedIsNotGivenTwice) {
  Make("one.txt");
  EXPECT_EQ(AliasOf("ONE.TXT"), "ONE.TXT");
  Make("ONE.TXT");
  NoteFolderEntryAdded(folder_, "ONE.TXT");
  EXPECT_EQ(AliasOf("ONE.TXT"), "ONE~1.TXT");
  EXPECT_EQ(AliasOf("one.txt"), "ONE.TXT");
  EXPECT_EQ(Found("one~1.txt"), "ONE.TXT");
}

TEST_F(FolderCacheTest, TheProgramsOwnChangesNeedNoRereading) {
  Make("one.txt");
  EXPECT_EQ(Found("ONE.TXT"), "one.txt");
  Make("a long one.txt");
  NoteFolderEntryAdded(folder_, "a long one.txt");
  EXPECT_EQ(AliasOf("a long one.txt"), "ALONGO~1.TXT");
  std::filesystem::remove(folder_ + "/one.txt");
  NoteFolderEntryRemoved(folder_, "one.txt");
  EXPECT_EQ(Found("ONE.TXT"), "-");
  std::filesystem::create_directory(folder_ + "/Sub");
  NoteFolderEntryAdded(folder_, "Sub");
  ASSERT_TRUE(FindFolderEntry(folder_, "SUB"));
  EXPECT_TRUE(FindFolderEntry(folder_, "SUB")->is_folder);
  // A folder not known yet is read in full when it is needed.
  NoteFolderEntryAdded(world_.DriveE() + "/G", "x");
  EXPECT_EQ(ListFolderEntries(world_.DriveE() + "/G").size(), 0u);
}

// A name looked for in a folder not read yet costs one reading, found or
// not; a name the host adds later is found all the same.
TEST_F(FolderCacheTest, AFolderReadForALookupIsNotReadAgainForIt) {
  Make("one.txt");
  const uint64_t before = FolderHostReadings();
  EXPECT_EQ(Found("two.txt"), "-");
  EXPECT_EQ(FolderHostReadings(), before + 1);
  Make("two.txt");
  EXPECT_EQ(Found("two.txt"), "two.txt");
  EXPECT_EQ(FolderHostReadings(), before + 2);
}

TEST_F(FolderCacheTest, AMissingFolderIsEmptyUntilItAppears) {
  std::string later = world_.DriveE() + "/LATER";
  EXPECT_FALSE(FindFolderEntry(later, "a.txt"));
  TempWorld::WriteFile(later + "/a.txt", "");
  EXPECT_TRUE(FindFolderEntry(later, "A.TXT"));
}

TEST_F(FolderCacheTest, FoldersAndLinksToFoldersAreFolders) {
  std::filesystem::create_directory(folder_);
  std::filesystem::create_directory(folder_ + "/real");
  std::filesystem::create_directory_symlink("real", folder_ + "/link");
  std::filesystem::create_symlink("nowhere", folder_ + "/dangling");
  Make("file");
  EXPECT_TRUE(FindFolderEntry(folder_, "real")->is_folder);
  EXPECT_TRUE(FindFolderEntry(folder_, "link")->is_folder);
  EXPECT_FALSE(FindFolderEntry(folder_, "dangling")->is_folder);
  EXPECT_FALSE(FindFolderEntry(folder_, "file")->is_folder);
}

// Without a free handle no folder can be read; that must not make a folder
// look empty for the rest of the run.
TEST_F(FolderCacheTest, AFolderThatCannotBeReadForAMomentIsReadLater) {
  Make("known.txt");
  std::string other = world_.DriveE() + "/OTHER";
  TempWorld::WriteFile(other + "/later.txt", "");
  EXPECT_EQ(Found("known.txt"), "known.txt");
  bool other_found;
  std::string missing, known_after_miss;
  {
    NoFreeHandles none;
    other_found = FindFolderEntry(other, "later.txt").has_value();
    // A name not found makes the folder be read again, which fails now.
    missing = Found("missing.txt");
    known_after_miss = Found("KNOWN.TXT");
  }
  EXPECT_EQ(missing, "-");
  EXPECT_FALSE(other_found);
  EXPECT_EQ(known_after_miss, "known.txt");
  EXPECT_TRUE(FindFolderEntry(other, "LATER.TXT"));
}

}  // namespace

}  // namespace folder_cache
