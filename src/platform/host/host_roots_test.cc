// A held root keeps every name reached below it inside it, and what the
// program writes or deletes there is only ever the file it means.
#include "platform/host/host_roots.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/host/host_files.h"
#include "platform/host/host_folders.h"
#include "platform/host/host_names.h"
#include "platform/host/posix_beneath.h"

namespace host {

namespace {

namespace fs = std::filesystem;

class HostRootsTest : public testing::Test {
 protected:
  void SetUp() override {
    base_ = fs::temp_directory_path() /
            ("datwacht-roots-" +
             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(base_ / "drive" / "sub");
    fs::create_directories(base_ / "outside");
    base_ = fs::canonical(base_);
    Write(Root() + "/in.txt", "inside");
    Write(Outside() + "/x.txt", "outside");
    HoldHostRoots({Root()});
  }
  void TearDown() override {
    ReleaseHostRoots();
    std::error_code ignored;
    fs::remove_all(base_, ignored);
  }
  std::string Root() const { return (base_ / "drive").string(); }
  std::string Outside() const { return (base_ / "outside").string(); }
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // What reading `path` from the root gives: its bytes, or "-" where
  // nothing is reached.
  static std::string ReadBeneath(const std::string& path) {
    HostFile file = HostFile::kNone;
    if (OpenHostFileToRead(HostFolder::kNone, path.c_str(), HostReadOpen::kNoWait, &file) !=
        HostError::kNone)
      return "-";
    char bytes[64];
    size_t got = 0;
    ReadHostFile(file, bytes, sizeof bytes, &got);
    CloseHostFile(file);
    return std::string(bytes, got);
  }

  fs::path base_;
};

struct LinkCase {
  const char* name;
  const char* link;     // below the root
  std::string target;   // "@" stands for the base folder
  const char* through;  // what is read below the link, "" for the link itself
  const char* read;     // what comes of it, "-" for nothing
};

TEST_F(HostRootsTest, ALinkIsFollowedOnlyWhileItStaysInsideTheRoot) {
  const LinkCase cases[] = {
      {"relative inside", "rel", "sub/../in.txt", "", "inside"},
      {"relative up and back", "sub/back", "../in.txt", "", "inside"},
      {"absolute inside", "abs", "@/drive/in.txt", "", "inside"},
      {"relative out", "up", "../outside/x.txt", "", "-"},
      {"relative out from deeper", "sub/deep", "../../outside/x.txt", "", "-"},
      {"absolute out", "absout", "@/outside/x.txt", "", "-"},
      {"a folder out", "folder", "@/outside", "/x.txt", "-"},
      // Out by the root's parent and in again: what leaves is not followed.
      {"up through the root's own name", "loop", "../drive/in.txt", "", "-"},
      {"a magic link", "mem", "/proc/self/mem", "", "-"},
      {"a link to a link out", "chain", "absout", "", "-"},
  };
  for (const LinkCase& c : cases) {
    std::string target = c.target;
    if (target[0] == '@') target = base_.string() + target.substr(1);
    fs::create_symlink(target, Root() + "/" + c.link);
  }
  for (const LinkCase& c : cases) {
    const std::string path = Root() + "/" + c.link + c.through;
    EXPECT_EQ(ReadBeneath(path), c.read) << c.name;
    HostStatus status;
    const bool found = StatHostPath(path, true, &status) == HostError::kNone;
    EXPECT_EQ(found, std::string(c.read) != "-") << c.name;
    // The walk that stands in where the kernel has no openat2 agrees.
    const int root = open(Root().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int fd = WalkBeneath(root, Root(), std::string(c.link) + c.through, O_RDONLY);
    EXPECT_EQ(fd >= 0, std::string(c.read) != "-") << c.name << " by the walk";
    if (fd >= 0) close(fd);
    close(root);
    // Where it leads is said only for what leaves.
    EXPECT_EQ(HostPathLeavingRoot(path).has_value(), std::string(c.read) == "-") << c.name;
  }
}

TEST_F(HostRootsTest, AFolderIsMadeOnlyInsideTheRoot) {
  fs::create_directory_symlink(Outside(), Root() + "/away");
  EXPECT_FALSE(MakeHostFolder(Root() + "/away/MADE"));
  EXPECT_FALSE(fs::exists(Outside() + "/MADE"));
  EXPECT_TRUE(MakeHostFolder(Root() + "/sub/MADE"));
  EXPECT_TRUE(fs::is_directory(Root() + "/sub/MADE"));
}

// The judged file is opened; then, in the last moment, another file takes
// its name: the other file stays, and the deletion says that it found none.
TEST_F(HostRootsTest, AFileExchangedInBeforeTheDeletionStaysUnderItsName) {
  Write(Root() + "/judged.dat", "judged");
  Write(Root() + "/other.dat", "other");
  HostFolder folder = OpenHostFolder(Root());
  HostFile judged = HostFile::kNone;
  ASSERT_EQ(OpenHostFileToRead(folder, "judged.dat", HostReadOpen::kNoWaitNoLink, &judged),
            HostError::kNone);
  fs::rename(Root() + "/other.dat", Root() + "/judged.dat");
  EXPECT_EQ(DeleteHostFile(folder, "judged.dat", judged, false), HostError::kNotFound);
  EXPECT_EQ(Read(Root() + "/judged.dat"), "other");
  CloseHostFile(judged);
  // Not exchanged: it goes, and so does the program's own folder.
  ASSERT_EQ(OpenHostFileToRead(folder, "judged.dat", HostReadOpen::kNoWaitNoLink, &judged),
            HostError::kNone);
  EXPECT_EQ(DeleteHostFile(folder, "judged.dat", judged, false), HostError::kNone);
  CloseHostFile(judged);
  CloseHostFolder(folder);
  EndHostDeletions();
  EXPECT_FALSE(fs::exists(Root() + "/judged.dat"));
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(Root()))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"in.txt", "sub"}));
}

// A deleted file's handle is given back: one without a name left is closed
// by the time the deletions end, one with another name at once, so that a
// check of that name for other holders does not meet it.
TEST_F(HostRootsTest, ADeletedFilesHandleIsClosedAtOnceOnlyWhileItHasAnotherName) {
  Write(Root() + "/alone.dat", "a");
  Write(Root() + "/twice.dat", "b");
  fs::create_hard_link(Root() + "/twice.dat", Root() + "/other-name.dat");
  HostFolder folder = OpenHostFolder(Root());
  HostFile alone = HostFile::kNone, twice = HostFile::kNone;
  ASSERT_EQ(OpenHostFileToRead(folder, "alone.dat", HostReadOpen::kNoWaitNoLink, &alone),
            HostError::kNone);
  ASSERT_EQ(OpenHostFileToRead(folder, "twice.dat", HostReadOpen::kNoWaitNoLink, &twice),
            HostError::kNone);
  ASSERT_EQ(DeleteHostFile(folder, "alone.dat", alone, false), HostError::kNone);
  ASSERT_EQ(DeleteHostFile(folder, "twice.dat", twice, false), HostError::kNone);
  CloseDeletedHostFile(alone);
  CloseDeletedHostFile(twice);
  EXPECT_EQ(fcntl(int(twice), F_GETFD), -1);
  EndHostDeletions();
  EXPECT_EQ(fcntl(int(alone), F_GETFD), -1);
  CloseHostFolder(folder);
  EXPECT_EQ(Read(Root() + "/other-name.dat"), "b");
}

struct WriteCase {
  const char* name;
  // Makes what stands at the name written; gives the path of the file whose
  // bytes must not change, or "".
  std::string (*make)(const std::string& at, const std::string& outside);
  bool replaced;
};

TEST_F(HostRootsTest, OnlyARegularFileWithOneNameIsWrittenThrough) {
  const WriteCase cases[] = {
      {"a plain file",
       [](const std::string& at, const std::string&) {
         Write(at, "old bytes");
         return std::string();
       },
       false},
      {"a hard link",
       [](const std::string& at, const std::string& outside) {
         Write(outside + "/kept.txt", "kept");
         fs::create_hard_link(outside + "/kept.txt", at);
         return outside + "/kept.txt";
       },
       true},
      {"a symbolic link",
       [](const std::string& at, const std::string& outside) {
         Write(outside + "/aimed.txt", "aimed");
         fs::create_symlink(outside + "/aimed.txt", at);
         return outside + "/aimed.txt";
       },
       true},
      {"a named pipe",
       [](const std::string& at, const std::string&) {
         mkfifo(at.c_str(), 0600);
         return std::string();
       },
       true},
  };
  for (const WriteCase& c : cases) {
    const std::string at = Root() + "/datwacht.log";
    const std::string kept = c.make(at, Outside());
    const std::string before = kept.empty() ? "" : Read(kept);
    HostFolder folder = OpenHostFolder(Root());
    HostFile file = HostFile::kNone;
    bool replaced = false;
    // A pipe would have the open wait for a reader.
    ASSERT_EQ(OpenHostFileToWrite(folder, "datwacht.log", false, &file, &replaced),
              HostError::kNone)
        << c.name;
    size_t written = 0;
    WriteHostFile(file, "new", &written);
    CloseHostFile(file);
    CloseHostFolder(folder);
    EXPECT_EQ(replaced, c.replaced) << c.name;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(at))) << c.name;
    EXPECT_EQ(Read(at), "new") << c.name;
    if (!kept.empty()) {
      EXPECT_EQ(Read(kept), before) << c.name;
    }
    fs::remove(at);
  }
}

TEST_F(HostRootsTest, ALookOpensNoPipeAndKeepsTheTimeOfLastAccess) {
  const std::string pipe = Root() + "/pipe.dat";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  HostFile file = HostFile::kNone;
  EXPECT_EQ(OpenHostFileToRead(HostFolder::kNone, pipe.c_str(), HostReadOpen::kNoWait, &file),
            HostError::kNoDevice);
  // No reader was left behind: a writer that will not wait finds none.
  const int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
  EXPECT_LT(writer, 0);
  if (writer >= 0) close(writer);

  const std::string state = Root() + "/old.dat";
  Write(state, "tail");
  const timespec times[2] = {{1000000, 0}, {2000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, state.c_str(), times, 0), 0);
  ASSERT_EQ(ReadBeneath(state), "tail");
  struct stat after {};
  ASSERT_EQ(stat(state.c_str(), &after), 0);
  EXPECT_EQ(after.st_atim.tv_sec, 1000000);
}

TEST_F(HostRootsTest, ANewFileGetsItsNameOnlyWhereNoneIsTaken) {
  Write(Root() + "/taken.dat", "taken");
  HostFolder folder = OpenHostFolder(Root());
  HostNewFile made;
  ASSERT_EQ(CreateNamelessHostFile(folder, &made), HostError::kNone);
  size_t written = 0;
  WriteHostFileAt(made.file, 0, "copy", &written);
  EXPECT_EQ(NameHostFile(folder, made, "taken.dat"), HostError::kExists);
  EXPECT_EQ(Read(Root() + "/taken.dat"), "taken");
  EXPECT_EQ(NameHostFile(folder, made, "free.dat"), HostError::kNone);
  EXPECT_EQ(Read(Root() + "/free.dat"), "copy");
  DiscardHostFile(folder, made);
  // Never named: nothing of it stays.
  ASSERT_EQ(CreateNamelessHostFile(folder, &made), HostError::kNone);
  DiscardHostFile(folder, made);
  CloseHostFolder(folder);
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(Root())) ++entries;
  EXPECT_EQ(entries, 4u);  // in.txt, sub, taken.dat, free.dat
}

}  // namespace

}  // namespace host
