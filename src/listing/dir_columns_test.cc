// Files of any size keep the columns of "dir" that the listing reader
// relies on: the long name starts at column 45, so the reader finds every
// file's names however long its size is.
#include <gtest/gtest.h>

#include <filesystem>

#include "listing/listing_reader.h"
#include "platform/shell/command_shell.h"
#include "support/run_texts.h"
#include "support/temp_dos_world.h"

namespace listing {

namespace fs = std::filesystem;

namespace {

// Sparse files of the sizes around each step in E:\KAZAA, listed by "dir"
// and read back as the check reads its listing.
TEST(DirSizeTest, LongNamesStartInColumn45AtAnySize) {
  TempDosWorld world;
  struct Listed {
    std::string name;
    int64_t size;
    std::string alias;
    std::string shown;  // columns 13 to 26 without their blanks
  };
  const std::vector<Listed> files = {
      {"a 9999999999.dat", 9'999'999'999, "A99999~1.DAT", "9.999.999.999"},
      {"b 10000000000.dat", 10'000'000'000, "B10000~1.DAT", "10000000000"},
      {"c 100000000000.dat", 100'000'000'000, "C10000~1.DAT", "100000000000"},
      {"d 1000000000000.dat", 1'000'000'000'000, "D10000~1.DAT", "1000000000000"},
      {"e 10000000000000.dat", 10'000'000'000'000, "E10000~1.DAT", "10000000000000"}};
  for (const Listed& file : files) {
    std::string path = world.DriveE() + "/KAZAA/" + file.name;
    TempWorld::WriteFile(path, "");
    fs::resize_file(path, uintmax_t(file.size));
  }
  shell::CommandShell("dir E:\\KAZAA\\*.dat >C:\\START\\list.txt");
  std::vector<std::string> lines =
      SplitLines(TempWorld::ReadFile(world.DriveC() + "/START/list.txt"));

  size_t next = 0;
  for (const std::string& line : lines) {
    std::optional<common::ListingEntry> entry = ParseListingEntry(line);
    if (!entry) continue;
    ASSERT_LT(next, files.size()) << line;
    const Listed& file = files[next];
    EXPECT_EQ(line.substr(8, 4), " DAT") << line;
    std::string shown = line.substr(12, 14);
    EXPECT_EQ(shown.substr(shown.find_first_not_of(' ')), file.shown) << line;
    EXPECT_EQ(line.substr(26, 2), "  ") << line;
    EXPECT_EQ(line.substr(43), " " + file.name) << line;
    EXPECT_EQ(entry->ShortName, file.alias);
    EXPECT_EQ(entry->LongName, file.name);
    ++next;
  }
  EXPECT_EQ(next, files.size());
}

}  // namespace

}  // namespace listing
