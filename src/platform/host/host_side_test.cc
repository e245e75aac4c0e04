// The host side as the portable modules see it, in the host's own folders.
// Only the host headers and the standard library: the same cases hold for
// each host's implementation.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/host/host_clock.h"
#include "platform/host/host_environment.h"
#include "platform/host/host_folders.h"
#include "platform/host/host_lock.h"

namespace host {

namespace {

namespace fs = std::filesystem;

// A name with letters beyond ASCII: UTF-8 in the program, UTF-16 on Windows.
const std::string kWideName =
    "Gr\xC3\xBC\xC3\x9F"
    "e";

// The path is turned into char8_t text and copied byte by byte, so the result is UTF-8 on each
// host. On Windows, `path.string()` would use the local code page instead, and the `kWideName`
// cases could fail.
std::string Utf8(const fs::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}
// The way back from `Utf8`. A path built straight from a `std::string` is read in the host's
// narrow encoding; the u8string says that the bytes are UTF-8, so that "\xC3\xBC" becomes one
// letter and not two.
fs::path PathOf(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// Gives each test a folder of its own below the temporary one. `In` names an entry as the host
// functions take it, in UTF-8, while `folder_` and `WriteFile` go through the standard library, so
// that one side checks the other.
class HostFoldersTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("datwacht-host-" +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directory(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    // Some tests make a folder in here the current directory. Windows does not remove a process's
    // current directory, so it is left before the removal.
    fs::current_path(fs::temp_directory_path(), ignored);
    fs::remove_all(folder_, ignored);
  }
  std::string In(const std::string& name) const { return Utf8(folder_ / PathOf(name)); }
  // `name` may hold a "/" to reach a folder below, which must exist already. The stream is a
  // temporary, so the file is written and closed when the statement ends, and binary mode keeps
  // the size equal to the bytes given.
  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / PathOf(name), std::ios::binary) << bytes;
  }
  fs::path folder_;
};

TEST_F(HostFoldersTest, StatusOfFileFolderAndMissingNames) {
  WriteFile("A.DAT", "abc");
  HostStatus status;
  ASSERT_EQ(StatHostPath(In("A.DAT"), true, &status), HostError::kNone);
  EXPECT_EQ(status.kind, HostKind::kFile);
  EXPECT_EQ(status.size, 3);
  EXPECT_FALSE(status.read_only);
  // The file time counts from 1970 as the clock does.
  EXPECT_LT(std::abs(status.changed.seconds - HostNow().seconds), 120);
  // The nanoseconds are only the part within the second, from 0 to 999999999.
  EXPECT_GE(status.changed.nanoseconds, 0);
  EXPECT_LT(status.changed.nanoseconds, 1000000000);

  ASSERT_EQ(StatHostPath(Utf8(folder_), true, &status), HostError::kNone);
  EXPECT_EQ(status.kind, HostKind::kFolder);
  EXPECT_TRUE(IsHostFolder(Utf8(folder_)));
  EXPECT_FALSE(IsHostFolder(In("A.DAT")));

  EXPECT_EQ(StatHostPath(In("NONE.DAT"), true, &status), HostError::kNotFound);
  // A missing folder on the way counts as the same error as a missing last name, though Windows
  // has two error codes for these.
  EXPECT_EQ(StatHostPath(In("NONE/B.DAT"), true, &status), HostError::kNotFound);
}

TEST_F(HostFoldersTest, OneFileKeepsItsIdentityAndAnotherHasItsOwn) {
  WriteFile("A.DAT", "a");
  WriteFile("B.DAT", "b");
  HostStatus first, again, other;
  ASSERT_EQ(StatHostPath(In("A.DAT"), true, &first), HostError::kNone);
  // Following or not makes no difference for a name that is no link.
  ASSERT_EQ(StatHostPath(In("A.DAT"), false, &again), HostError::kNone);
  ASSERT_EQ(StatHostPath(In("B.DAT"), true, &other), HostError::kNone);
  EXPECT_EQ(first.device, again.device);
  EXPECT_EQ(first.inode, again.inode);
  // Device and inode together tell files apart. Both files lie in one folder, so the device is the
  // same and only the inode can differ.
  EXPECT_EQ(first.device, other.device);
  EXPECT_NE(first.inode, other.inode);
}

TEST_F(HostFoldersTest, AFileNobodyMayWriteIsReadOnly) {
  WriteFile("A.DAT", "a");
  fs::permissions(folder_ / "A.DAT",
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  HostStatus status;
  ASSERT_EQ(StatHostPath(In("A.DAT"), true, &status), HostError::kNone);
  EXPECT_TRUE(status.read_only);
  // Windows may refuse to delete a read-only file, and `TearDown` ignores errors, so without this
  // the folder could stay behind.
  fs::permissions(folder_ / "A.DAT", fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(HostFoldersTest, ReadingGivesEveryEntryOnceWithoutDotsAndWithItsKind) {
  WriteFile("A.DAT", "a");
  WriteFile(kWideName + ".dat", "b");
  fs::create_directory(folder_ / PathOf(kWideName));
  HostStatus own;
  HostFolderReading* reading = StartHostFolderReading(Utf8(folder_), &own);
  ASSERT_NE(reading, nullptr);
  std::map<std::string, std::pair<bool, bool>> seen;
  HostFolderEntry entry;
  // `emplace` reports false for a name already seen, which catches an entry given twice. The name
  // is copied into the map, so nothing here depends on `entry` after the next call fills it again.
  while (NextHostFolderEntry(reading, &entry))
    EXPECT_TRUE(
        seen.emplace(std::string(entry.name), std::pair(entry.is_folder, entry.is_plain_file))
            .second)
        << entry.name;
  EndHostFolderReading(reading);
  // The whole map is compared, so a "." or ".." entry would fail the test as surely as a missing
  // name.
  std::map<std::string, std::pair<bool, bool>> expected = {
      {"A.DAT", {false, true}}, {kWideName + ".dat", {false, true}}, {kWideName, {true, false}}};
  EXPECT_EQ(seen, expected);

  HostStatus folder;
  ASSERT_EQ(StatHostPath(Utf8(folder_), true, &folder), HostError::kNone);
  EXPECT_EQ(own.kind, HostKind::kFolder);
  EXPECT_EQ(own.inode, folder.inode);
  // A name read back opens again.
  HostStatus wide;
  EXPECT_EQ(StatHostPath(In(kWideName + ".dat"), true, &wide), HostError::kNone);
}

TEST_F(HostFoldersTest, AnEmptyFolderHasNoEntriesAndAFileOrMissingNameNoReading) {
  fs::create_directory(folder_ / "EMPTY");
  HostStatus own;
  // An empty folder still gives a reading, one that ends at its first entry and has to be ended
  // like others. Null means that no reading began, and then there is nothing to end.
  HostFolderReading* reading = StartHostFolderReading(In("EMPTY"), &own);
  ASSERT_NE(reading, nullptr);
  HostFolderEntry entry;
  EXPECT_FALSE(NextHostFolderEntry(reading, &entry));
  EndHostFolderReading(reading);

  WriteFile("A.DAT", "a");
  EXPECT_EQ(StartHostFolderReading(In("A.DAT"), &own), nullptr);
  EXPECT_EQ(StartHostFolderReading(In("NONE"), &own), nullptr);
}

// Folders of many long names take several reads each; readings open at the
// same time, and one started after another ended, keep their own entries.
TEST_F(HostFoldersTest, ReadingsOpenTogetherEachGiveTheirOwnFolderWhole) {
  // A name has 202 to 204 bytes: the folder's letter, 200 times "n" and one to three digits. That
  // stays below the usual limit of 255, and 300 of them make about 61 KB of names in each folder.
  const std::string long_part(200, 'n');
  std::map<std::string, std::set<std::string>> expected;
  for (const char* folder : {"A", "B", "C"}) {
    fs::create_directory(folder_ / folder);
    for (int number = 0; number < 300; ++number) {
      const std::string name = folder + long_part + std::to_string(number);
      WriteFile(std::string(folder) + "/" + name, "");
      expected[folder].insert(name);
    }
  }
  HostStatus own;
  std::map<std::string, std::set<std::string>> seen;
  // One entry from each open reading in turn, until all have ended.
  auto read_in_turn = [&](std::map<std::string, HostFolderReading*> open) {
    // `open` is the lambda's own copy, so entries may be erased while it runs. The inner loop
    // moves on by itself: past a reading that gave an entry, or to what `erase` returns after one
    // that ended.
    while (!open.empty()) {
      for (auto at = open.begin(); at != open.end();) {
        HostFolderEntry entry;
        if (NextHostFolderEntry(at->second, &entry)) {
          EXPECT_TRUE(seen[at->first].insert(std::string(entry.name)).second) << entry.name;
          ++at;
        } else {
          EndHostFolderReading(at->second);
          at = open.erase(at);
        }
      }
    }
  };
  HostFolderReading* a = StartHostFolderReading(In("A"), &own);
  HostFolderReading* b = StartHostFolderReading(In("B"), &own);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  HostFolderEntry entry;
  // B has given one entry when A is read to its end, so B is held in the middle. This entry is
  // noted by hand, as the later turns do not give it again.
  ASSERT_TRUE(NextHostFolderEntry(b, &entry));
  seen["B"].insert(std::string(entry.name));
  read_in_turn({{"A", a}});
  // Started after A ended and while B is still half read. If C took over entries of either, or
  // disturbed B's position, the sets would differ at the end.
  HostFolderReading* c = StartHostFolderReading(In("C"), &own);
  ASSERT_NE(c, nullptr);
  read_in_turn({{"B", b}, {"C", c}});
  EXPECT_EQ(seen, expected);
}

TEST_F(HostFoldersTest, ANewFolderIsMadeOnceAndNotOverAFile) {
  EXPECT_TRUE(MakeHostFolder(In(kWideName)));
  EXPECT_TRUE(IsHostFolder(In(kWideName)));
  // False also means that the folder was there already, so a caller that only needs it to exist
  // has to ask `IsHostFolder` as well.
  EXPECT_FALSE(MakeHostFolder(In(kWideName)));
  WriteFile("A.DAT", "a");
  EXPECT_FALSE(MakeHostFolder(In("A.DAT")));
  // Only the last name is made; a missing parent is not made along with it.
  EXPECT_FALSE(MakeHostFolder(In("NONE/SUB")));
}

TEST_F(HostFoldersTest, ALinkIsReadAsWrittenAndResolvedToItsTarget) {
  fs::create_directory(folder_ / "TARGET");
  WriteFile("TARGET/A.DAT", "a");
  std::string target = In("TARGET");
  // The target comes first and the new link's name second.
  if (!MakeHostLink(target, In("LINK")))
    GTEST_SKIP() << "No symbolic links here: Wine 8 only pretends to make them, and Windows "
                    "needs the right to";
  EXPECT_EQ(ReadHostLink(In("LINK")), target);
  EXPECT_EQ(ReadHostLink(target), std::nullopt);

  HostStatus link, followed, direct;
  ASSERT_EQ(StatHostPath(In("LINK"), false, &link), HostError::kNone);
  EXPECT_EQ(link.kind, HostKind::kLink);
  ASSERT_EQ(StatHostPath(In("LINK"), true, &followed), HostError::kNone);
  ASSERT_EQ(StatHostPath(target, true, &direct), HostError::kNone);
  EXPECT_EQ(followed.kind, HostKind::kFolder);
  EXPECT_EQ(followed.inode, direct.inode);
  EXPECT_TRUE(IsHostFolder(In("LINK")));

  // The target's own canonical path is the measure, not `target` itself: the temporary folder may
  // lie below a link, and then the two texts differ.
  std::optional<std::string> canonical = CanonicalHostPath(target);
  ASSERT_TRUE(canonical);
  EXPECT_EQ(CanonicalHostPath(In("LINK")), canonical);
  EXPECT_EQ(CanonicalHostPath(In("TARGET/../LINK")), canonical);
  EXPECT_EQ(CanonicalHostPath(In("NONE")), std::nullopt);

  // In a reading the link shows as a folder, but not as a plain file.
  HostStatus own;
  HostFolderReading* reading = StartHostFolderReading(Utf8(folder_), &own);
  ASSERT_NE(reading, nullptr);
  HostFolderEntry entry;
  bool found = false;
  while (NextHostFolderEntry(reading, &entry)) {
    // TARGET is in this folder too, so other names are passed over, and `found` makes sure that
    // the link was met at all.
    if (entry.name != "LINK") continue;
    found = true;
    EXPECT_TRUE(entry.is_folder);
    EXPECT_FALSE(entry.is_plain_file);
  }
  EndHostFolderReading(reading);
  EXPECT_TRUE(found);
}

TEST_F(HostFoldersTest, FreeSpaceIsKnownForAFolderAndZeroForNone) {
  EXPECT_GT(HostFreeBytes(Utf8(folder_)), 0);
  // A missing name gives no error of its own here, just zero bytes.
  EXPECT_EQ(HostFreeBytes(In("NONE")), 0);
}

TEST_F(HostFoldersTest, TheCurrentDirectoryIsGivenResolved) {
  fs::create_directory(folder_ / PathOf(kWideName));
  fs::current_path(folder_ / PathOf(kWideName));
  std::string here = HostCurrentDirectory();
  EXPECT_EQ(std::optional<std::string>(here), CanonicalHostPath(In(kWideName)));
  // Asks the file system whether both are one folder. The check before compares two results of the
  // host side, which could both be wrong in the same way.
  EXPECT_TRUE(fs::equivalent(PathOf(here), folder_ / PathOf(kWideName)));
}

// The folder locked is held: a name opened through it lies there, wherever
// the current directory is by then.
TEST_F(HostFoldersTest, TheLockIsTakenAgainAndMovesWithTheDirectory) {
  fs::create_directory(folder_ / "ONE");
  fs::create_directory(folder_ / "TWO");
  fs::current_path(folder_ / "ONE");
  HostFolder held = HostFolder::kNone;
  EXPECT_EQ(LockHostCurrentDirectory(&held), HostLock::kTaken);
  // Taking the lock again in the same directory succeeds; the process does not shut itself out.
  EXPECT_EQ(LockHostCurrentDirectory(&held), HostLock::kTaken);
  fs::current_path(folder_ / "TWO");
  EXPECT_EQ(LockHostCurrentDirectory(&held), HostLock::kTaken);
  // The current directory is ONE again, but `held` still stands for TWO, as no lock was taken
  // since. A name opened by way of the current directory would land in ONE and fail the check
  // below.
  fs::current_path(folder_ / "ONE");
  HostFile file = HostFile::kNone;
  bool replaced = false;
  ASSERT_EQ(OpenHostFileToWrite(held, "HELD.TXT", false, &file, &replaced), HostError::kNone);
  CloseHostFile(file);
  EXPECT_TRUE(fs::exists(folder_ / "TWO" / "HELD.TXT"));
  // Only this call moves `held` to ONE, so the same name now opens a second file there.
  EXPECT_EQ(LockHostCurrentDirectory(&held), HostLock::kTaken);
  ASSERT_EQ(OpenHostFileToWrite(held, "HELD.TXT", false, &file, &replaced), HostError::kNone);
  CloseHostFile(file);
  EXPECT_TRUE(fs::exists(folder_ / "ONE" / "HELD.TXT"));
}

TEST(HostClockTest, NowCountsFrom1970AndItsLocalTimeIsTheLocalClock) {
  HostTime now = HostNow();
  EXPECT_LT(std::abs(now.seconds - int64_t(std::time(nullptr))), 5);
  HostLocalTime local = HostLocalNow();
  HostLocalTime converted = HostLocalTimeOf(HostNow().seconds);
  // One number lets the times be compared across a minute or an hour: 10:59:59 is 39599 and
  // 11:00:00 is 39600, a difference of 1. Across midnight it would jump from 86399 to 0, hence the
  // check of the day.
  auto seconds_of_day = [](const HostLocalTime& t) {
    return t.hour * 3600 + t.minute * 60 + t.second;
  };
  // Both are read within a second, unless a day ends in between.
  if (local.day == converted.day) {
    EXPECT_EQ(local.year, converted.year);
    EXPECT_EQ(local.month, converted.month);
    EXPECT_LE(std::abs(seconds_of_day(local) - seconds_of_day(converted)), 2);
  }
  EXPECT_GE(local.microseconds, 0);
  EXPECT_LT(local.microseconds, 1000000);
  // The conversion starts from whole seconds, so no fraction can come out of it.
  EXPECT_EQ(converted.microseconds, 0);
}

TEST(HostEnvironmentTest, ASetVariableHasItsValueAndAnUnsetOneNone) {
  std::optional<std::string> path = HostEnvironmentValue("PATH");
  ASSERT_TRUE(path);
  EXPECT_FALSE(path->empty());
  // An unset variable gives no value at all, which keeps it apart from one set to empty text.
  EXPECT_EQ(HostEnvironmentValue("DATWACHT_NEVER_SET_ANYWHERE"), std::nullopt);
  std::string home = HostHomeFolder();
  EXPECT_FALSE(home.empty());
  // The home folder must exist on the machine that runs the test; its path is printed when it does
  // not.
  EXPECT_TRUE(IsHostFolder(home)) << home;
}

}  // namespace

}  // namespace host
