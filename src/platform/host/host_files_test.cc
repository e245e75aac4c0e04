// The file services of the host side as the portable modules use them, in a
// folder of the host's own: the same cases hold for each host.
#include "platform/host/host_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/host/host_names.h"

namespace host {

namespace {

namespace fs = std::filesystem;

// Gives each test a new folder of its own. Files are set up and checked mostly through the
// standard library, so that the host calls are measured against something other than themselves.
class HostFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    // The clock's tick count keeps the tests apart: create_directory does not fail on a folder
    // that is already there, so a name used twice would go unnoticed.
    folder_ = fs::temp_directory_path() /
              ("datwacht-files-" +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directory(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    // Windows does not delete a read-only file, so the right to write is given back first;
    // otherwise RO.TXT could keep the folder from being removed.
    for (const auto& entry : fs::directory_iterator(folder_, ignored))
      fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ignored);
    fs::remove_all(folder_, ignored);
  }
  // Host paths put '/' between names on every host.
  std::string In(const std::string& name) const { return folder_.generic_string() + "/" + name; }
  // The stream is a temporary, closed at the end of the statement, so the bytes can be seen by the
  // next host call. Binary mode keeps Windows from changing line ends.
  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }
  std::string ReadFile(const std::string& name) {
    std::ifstream in(folder_ / name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // The chunk is kept small so that even short contents take several reads: "23456789" comes as 4,
  // 4 and then 0 bytes. An error ends the loop just as the end of the file does, and shows as
  // missing bytes in the caller's comparison.
  static std::string ReadAll(HostFile file) {
    std::string bytes;
    char chunk[4];
    size_t got = 0;
    while (ReadHostFile(file, chunk, sizeof chunk, &got) == HostError::kNone && got > 0)
      bytes.append(chunk, got);
    return bytes;
  }
  // A failed ASSERT returns from this helper alone; the test that called it is marked as failed
  // but runs on.
  static void Write(HostFile file, std::string_view bytes) {
    size_t written = 0;
    ASSERT_EQ(WriteHostFile(file, bytes, &written), HostError::kNone);
    ASSERT_EQ(written, bytes.size());
  }
  fs::path folder_;
};

TEST_F(HostFilesTest, AFileIsReadWholeAndAtAnOffsetWithoutLosingItsPlace) {
  WriteFile("A.DAT", "0123456789");
  for (HostReadOpen how :
       {HostReadOpen::kPlain, HostReadOpen::kNoWait, HostReadOpen::kNoWaitNoLink}) {
    HostFile file = HostFile::kNone;
    ASSERT_EQ(OpenHostFileToRead(HostFolder::kNone, In("A.DAT").c_str(), how, &file),
              HostError::kNone);
    char bytes[4];
    size_t got = 0;
    ASSERT_EQ(ReadHostFile(file, bytes, 2, &got), HostError::kNone);
    EXPECT_EQ(std::string(bytes, got), "01");
    // Four bytes are asked for, but from offset 7 of ten only three are left: a short read is no
    // error.
    ASSERT_EQ(ReadHostFileAt(file, 7, bytes, 4, &got), HostError::kNone);
    EXPECT_EQ(std::string(bytes, got), "789");
    // An offset equal to the size is the end of the file, which gives success with no bytes.
    ASSERT_EQ(ReadHostFileAt(file, 10, bytes, 4, &got), HostError::kNone);
    EXPECT_EQ(got, 0u);
    // The plain read above took two bytes, so the file's own place is 2, and the reads at 7 and 10
    // must not have moved it.
    EXPECT_EQ(ReadAll(file), "23456789");
    HostStatus status;
    ASSERT_EQ(StatusOfHostFile(file, &status), HostError::kNone);
    EXPECT_EQ(status.kind, HostKind::kFile);
    EXPECT_EQ(status.size, 10);
    EXPECT_EQ(CloseHostFile(file), HostError::kNone);
  }
}

TEST_F(HostFilesTest, ANameInAHeldFolderIsTheNameInItsPath) {
  WriteFile("A.DAT", "abc");
  HostFolder folder = OpenHostFolder(folder_.generic_string());
  ASSERT_NE(folder, HostFolder::kNone);
  // A path that leads to a file cannot be held as a folder.
  EXPECT_EQ(OpenHostFolder(In("A.DAT")), HostFolder::kNone);
  HostStatus by_name, by_path;
  ASSERT_EQ(StatHostName(folder, "A.DAT", true, &by_name), HostError::kNone);
  ASSERT_EQ(StatHostPath(In("A.DAT"), true, &by_path), HostError::kNone);
  EXPECT_EQ(by_name.inode, by_path.inode);
  EXPECT_EQ(by_name.size, 3);
  HostFile file = HostFile::kNone;
  ASSERT_EQ(OpenHostFileToRead(folder, "A.DAT", HostReadOpen::kNoWaitNoLink, &file),
            HostError::kNone);
  EXPECT_EQ(ReadAll(file), "abc");
  CloseHostFile(file);
  // `file` still has the value of the handle closed above, so finding kNone afterwards proves that
  // the failed open reset it.
  EXPECT_EQ(OpenHostFileToRead(folder, "NONE.DAT", HostReadOpen::kNoWait, &file),
            HostError::kNotFound);
  EXPECT_EQ(file, HostFile::kNone);
  EXPECT_EQ(StatHostName(folder, "NONE.DAT", false, &by_name), HostError::kNotFound);

  EXPECT_EQ(DeleteHostName(folder, "A.DAT"), HostError::kNone);
  EXPECT_FALSE(fs::exists(folder_ / "A.DAT"));
  EXPECT_EQ(DeleteHostName(folder, "A.DAT"), HostError::kNotFound);
  CloseHostFolder(folder);
}

TEST_F(HostFilesTest, WritingEmptiesOrAppendsAndMakesAMissingFile) {
  // Starts as true, so that the false expected below must have been set by the call.
  bool replaced = true;
  HostFile file = HostFile::kNone;
  ASSERT_EQ(OpenHostFileToWrite(HostFolder::kNone, In("LOG.TXT").c_str(), false, &file, &replaced),
            HostError::kNone);
  EXPECT_FALSE(replaced);
  Write(file, "first\r\n");
  ASSERT_EQ(CloseHostFile(file), HostError::kNone);
  ASSERT_EQ(OpenHostFileToWrite(HostFolder::kNone, In("LOG.TXT").c_str(), true, &file, &replaced),
            HostError::kNone);
  Write(file, "second\r\n");
  CloseHostFile(file);
  EXPECT_EQ(ReadFile("LOG.TXT"), "first\r\nsecond\r\n");
  // "new" is shorter than the 15 bytes already there, so any that were not emptied would show
  // after it.
  ASSERT_EQ(OpenHostFileToWrite(HostFolder::kNone, In("LOG.TXT").c_str(), false, &file, &replaced),
            HostError::kNone);
  Write(file, "new");
  CloseHostFile(file);
  EXPECT_EQ(ReadFile("LOG.TXT"), "new");

  // A missing file is made, but not a missing folder above it.
  EXPECT_EQ(
      OpenHostFileToWrite(HostFolder::kNone, In("NONE/LOG.TXT").c_str(), false, &file, &replaced),
      HostError::kNotFound);
  EXPECT_EQ(file, HostFile::kNone);
}

TEST_F(HostFilesTest, AReadOnlyFileIsNotWrittenAndShowsSo) {
  WriteFile("RO.TXT", "keep");
  fs::permissions(folder_ / "RO.TXT",
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  HostStatus status;
  ASSERT_EQ(StatHostPath(In("RO.TXT"), true, &status), HostError::kNone);
  EXPECT_TRUE(status.read_only);
  bool replaced = false;
  HostFile file = HostFile::kNone;
  HostError error =
      OpenHostFileToWrite(HostFolder::kNone, In("RO.TXT").c_str(), false, &file, &replaced);
  // The permission bits do not hold root back. The open has then already emptied the file, so the
  // test must stop before it compares the contents.
  if (error == HostError::kNone) {
    CloseHostFile(file);
    GTEST_SKIP() << "Root, and Wine run by root, write a file nobody may write";
  }
  EXPECT_EQ(error, HostError::kRefused);
  EXPECT_EQ(ReadFile("RO.TXT"), "keep");
}

TEST_F(HostFilesTest, WritingOverALinkReplacesTheLinkAndLeavesItsTarget) {
  WriteFile("TARGET.TXT", "target");
  if (!MakeHostLink(In("TARGET.TXT"), In("LOG.TXT")))
    GTEST_SKIP() << "No symbolic links here: Wine 8 only pretends to make them, and Windows "
                    "needs the right to";
  for (bool append : {false, true}) {
    // The first pass leaves a plain file at LOG.TXT, so the link has to be made again before the
    // pass that appends.
    if (!fs::is_symlink(folder_ / "LOG.TXT")) {
      fs::remove(folder_ / "LOG.TXT");
      ASSERT_TRUE(MakeHostLink(In("TARGET.TXT"), In("LOG.TXT")));
    }
    bool replaced = false;
    HostFile file = HostFile::kNone;
    ASSERT_EQ(
        OpenHostFileToWrite(HostFolder::kNone, In("LOG.TXT").c_str(), append, &file, &replaced),
        HostError::kNone);
    EXPECT_TRUE(replaced);
    Write(file, "log");
    CloseHostFile(file);
    EXPECT_FALSE(fs::is_symlink(folder_ / "LOG.TXT"));
    // This holds for appending too: the new file starts empty, so the result is "log" and not
    // "targetlog".
    EXPECT_EQ(ReadFile("LOG.TXT"), "log");
    EXPECT_EQ(ReadFile("TARGET.TXT"), "target");
  }
}

TEST_F(HostFilesTest, AFileNobodyElseHoldsIsFreeToDelete) {
  WriteFile("A.DAT", "abc");
  HostFile file = HostFile::kNone;
  ASSERT_EQ(OpenHostFileToRead(HostFolder::kNone, In("A.DAT").c_str(), HostReadOpen::kNoWaitNoLink,
                               &file),
            HostError::kNone);
  // The test's own open handle must not count as another program's. The question may also leave a
  // lease, a lock or a second handle in place until the file is closed, and the deletion below has
  // to work despite it.
  EXPECT_FALSE(HostFileHeldElsewhere(file));
  // Held by this process across the deletion, as the file services hold it.
  EXPECT_EQ(DeleteHostName(HostFolder::kNone, In("A.DAT").c_str()), HostError::kNone);
  EXPECT_EQ(CloseHostFile(file), HostError::kNone);
  EXPECT_FALSE(fs::exists(folder_ / "A.DAT"));
}

// Reads from a file's own place and at offsets, mixed on one open file: each
// kind of read must find its bytes wherever the other left the file.
constexpr int64_t kOwnPlace = -1;

// One read and what it must give. `expected` is shorter than `count` where the file ends first,
// and `count` must fit the 16-byte buffer of the loop below.
struct Step {
  int64_t offset;  // kOwnPlace: a plain read
  size_t count;
  const char* expected;
};

// On Linux a read at an offset leaves the descriptor's position alone. On Windows both kinds of
// read move one file pointer, and the place of the plain reads is kept beside it, so the order of
// the steps matters.
TEST(FilePositionTest, PlainReadsKeepTheirPlaceWhateverTheReadsAtOffsetsDo) {
  fs::path folder = fs::temp_directory_path() /
                    ("datwacht-position-" +
                     std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  fs::create_directory(folder);
  std::string path = folder.generic_string() + "/A.DAT";
  std::ofstream(path, std::ios::binary) << "0123456789";
  // The plain reads take 2, 3, 5 and 0 bytes, so their place goes from 0 to 2, 5 and 10, whatever
  // stands between them. Changing one plain step changes what the later ones must expect.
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
  // Each way of opening gets a newly opened file, so the steps start again from place 0.
  for (HostReadOpen how :
       {HostReadOpen::kPlain, HostReadOpen::kNoWait, HostReadOpen::kNoWaitNoLink}) {
    HostFile file = HostFile::kNone;
    ASSERT_EQ(OpenHostFileToRead(HostFolder::kNone, path.c_str(), how, &file), HostError::kNone);
    int number = 0;
    for (const Step& step : steps) {
      char bytes[16];
      // No step gives 99 bytes, so a 0 at the end of the file must come from the call itself.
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

}  // namespace host
