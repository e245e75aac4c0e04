// The status that a folder's reading tells of its entries, as "dir" uses it
// instead of a status call per entry: it must be what a status gives, and
// never older than the listing asking for it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/folder_cache/folder_cache.h"
#include "platform/host/host_folders.h"

namespace folder_cache {

namespace {

namespace fs = std::filesystem;

class FolderEntryStatusTest : public testing::Test {
 protected:
  FolderEntryStatusTest() {
    folder_ = fs::temp_directory_path() /
              ("datwacht-entries-" +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directory(folder_);
    ForgetFolders();
  }
  ~FolderEntryStatusTest() override {
    ForgetFolders();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  std::string Path() const { return folder_.generic_string(); }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }
  std::map<std::string, FolderEntry> Listed(uint64_t read_after) {
    std::map<std::string, FolderEntry> listed;
    for (const FolderEntry& entry : ListFolderEntries(Path(), read_after))
      listed.emplace(std::string(entry.host_name), entry);
    return listed;
  }

  // By an hour; false where that cannot be done (the C library of
  // Windows sets no folder's time).
  bool PutFolderTimeBack() {
    std::error_code unset;
    fs::last_write_time(folder_, fs::last_write_time(folder_) - std::chrono::hours(1), unset);
    return !unset;
  }

  fs::path folder_;
};

TEST_F(FolderEntryStatusTest, EachEntrysStatusIsWhatAStatusOfItsNameGives) {
  Write("EMPTY.DAT", "");
  Write("SMALL.DAT", std::string(1234, 's'));
  // Above 4 GiB, where the size has a high half; sparse where the host can.
  Write("HUGE.DAT", "");
  fs::resize_file(folder_ / "HUGE.DAT", (int64_t(5) << 30) + 7);
  Write("OLD.DAT", "old");
  fs::last_write_time(folder_ / "OLD.DAT",
                      fs::last_write_time(folder_ / "OLD.DAT") - std::chrono::hours(24 * 400));
  fs::create_directory(folder_ / "SUB");

  std::map<std::string, FolderEntry> listed = Listed(FolderHostReadings());
  ASSERT_EQ(listed.size(), 5u);
  for (const auto& [name, entry] : listed) {
    host::HostStatus status;
    ASSERT_EQ(host::StatHostPath(Path() + "/" + name, true, &status), host::HostError::kNone)
        << name;
    if (!entry.status_known) continue;
    EXPECT_EQ(entry.is_folder, status.kind == host::HostKind::kFolder) << name;
    EXPECT_EQ(entry.changed, status.changed.seconds) << name;
    if (status.kind == host::HostKind::kFile) {
      EXPECT_EQ(entry.size, status.size) << name;
    }
  }
  // Unasked, no status.
  for (const auto& [name, entry] : Listed(kNoStatus)) EXPECT_FALSE(entry.status_known) << name;
}

// A file grows without its folder changing: a reading from before the
// listing would show the old size.
TEST_F(FolderEntryStatusTest, AReadingFromBeforeTheListingIsNotTrusted) {
  Write("GROWS.DAT", "abc");
  Write("STAYS.DAT", "x");
  // A folder changed just now is read again anyway, as its time may not
  // show the next change.
  const bool settled = PutFolderTimeBack();
  ASSERT_TRUE(FindFolderEntry(Path(), "GROWS.DAT").has_value());
  const uint64_t before_listing = FolderHostReadings();
  std::ofstream(folder_ / "GROWS.DAT", std::ios::binary | std::ios::app) << "defgh";

  std::map<std::string, FolderEntry> listed = Listed(before_listing);
  ASSERT_EQ(listed.size(), 2u);
  // A copy: the map is listed anew below.
  const FolderEntry grown = listed.at("GROWS.DAT");
  if (grown.status_known) {
    EXPECT_EQ(grown.size, 8);
  }
  if (settled) {
    // Read again only where the reading tells the status at all, and a
    // listing right after it takes that reading as it is.
    EXPECT_EQ(FolderHostReadings() > before_listing, grown.status_known);
    const uint64_t after = FolderHostReadings();
    listed = Listed(after - 1);
    EXPECT_EQ(FolderHostReadings(), after);
    EXPECT_EQ(listed.at("GROWS.DAT").status_known, grown.status_known);
  }
}

}  // namespace

}  // namespace folder_cache
