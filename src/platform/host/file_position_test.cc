// Reads from a file's own place and at offsets, mixed on one open file: each
// kind of read must find its bytes wherever the other left the file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/host/host_files.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t kOwnPlace = -1;

struct Step {
  int64_t offset;  // kOwnPlace: a plain read
  size_t count;
  const char* expected;
};

TEST(FilePositionTest, PlainReadsKeepTheirPlaceWhateverTheReadsAtOffsetsDo) {
  fs::path folder = fs::temp_directory_path() /
                    ("datwacht-position-" +
                     std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  fs::create_directory(folder);
  std::string path = folder.generic_string() + "/A.DAT";
  std::ofstream(path, std::ios::binary) << "0123456789";
  const Step steps[] = {
      {7, 4, "789"},         // from the start, elsewhere
      {7, 4, "789"},         // the same again, after the file ended there
      {kOwnPlace, 2, "01"},  // the plain reads' place is still the start
      {4, 2, "45"},
      {6, 1, "6"},  // where the last read at an offset ended
      {kOwnPlace, 3, "234"},
      {0, 3, "012"},
      {12, 4, ""},  // past the end
      {kOwnPlace, 8, "56789"},
      {kOwnPlace, 8, ""},
      {9, 4, "9"},
  };
  for (HostReadOpen how :
       {HostReadOpen::kPlain, HostReadOpen::kNoWait, HostReadOpen::kNoWaitNoLink}) {
    HostFile file = HostFile::kNone;
    ASSERT_EQ(OpenHostFileToRead(HostFolder::kNone, path.c_str(), how, &file), HostError::kNone);
    int number = 0;
    for (const Step& step : steps) {
      char bytes[16];
      size_t got = 99;
      HostError error = step.offset == kOwnPlace
                            ? ReadHostFile(file, bytes, step.count, &got)
                            : ReadHostFileAt(file, step.offset, bytes, step.count, &got);
      ASSERT_EQ(error, HostError::kNone) << "step " << number;
      EXPECT_EQ(std::string(bytes, got), step.expected) << "step " << number;
      ++number;
    }
    EXPECT_EQ(CloseHostFile(file), HostError::kNone);
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

}  // namespace
