/*
 * Checks the threads' first phase on real folders: which directory entries get their tails warmed,
 * and which statuses the listing can then take. The count of warmed files shows what was read.
 * Pipes show what was opened: a writer's open of a pipe blocks until a reader comes, so a writer
 * still waiting at the end proves that no thread opened it, directly or through a link. One test
 * calls the host's warming alone, without the status look that normally comes first.
 */
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/host_files.h"
#include "platform/host/host_read_ahead.h"
#include "platform/read_ahead/read_ahead.h"
#include "read_ahead_test.h"

namespace read_ahead {

namespace {

namespace fs = std::filesystem;
using test::ReadAheadTest;
using test::WaitingWriter;

TEST_F(ReadAheadTest, ReadsOnlyRegularFilesNeverThroughALink) {
  WriteFile(At("PLAIN.DAT"), 1000);
  WriteFile(outside_ + "/target", 1000);
  MakePipe(outside_ + "/pipe");
  MakePipe(At("PIPE.DAT"));
  fs::create_symlink(outside_ + "/target", At("TOFILE.DAT"));
  fs::create_symlink(outside_ + "/pipe", At("TOPIPE.DAT"));
  fs::create_symlink("/dev/zero", At("TODEVICE.DAT"));
  fs::create_symlink(outside_ + "/nothing", At("DANGLING.DAT"));
  fs::create_directory(At("FOLDER.DAT"));
  // A device of its own where root may make one: /dev/null's numbers.
  bool device = mknod(At("DEVICE.DAT").c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string socket_path = At("SOCKET.DAT");
  // Strictly less, so that the zeroed address keeps a terminating zero after the path.
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  // The bind alone puts the socket's entry into the folder; nothing needs to listen on it.
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  WaitingWriter pipe_writer(At("PIPE.DAT"));
  WaitingWriter linked_pipe_writer(outside_ + "/pipe");
  // Both writers must already be waiting in their open, or finding them unopened later would prove
  // nothing.
  ASSERT_TRUE(pipe_writer.InOpen());
  ASSERT_TRUE(linked_pipe_writer.InOpen());
  const std::vector<std::string_view> names = {
      "PIPE.DAT",   "TOFILE.DAT", "TOPIPE.DAT", "TODEVICE.DAT", "DANGLING.DAT",
      "FOLDER.DAT", "DEVICE.DAT", "SOCKET.DAT", "MISSING.DAT",  "PLAIN.DAT"};
  // Ten names, one warmed: PLAIN.DAT. MISSING.DAT fails its status look and still goes on to the
  // host's warming, which has to refuse it. Without root DEVICE.DAT is missing too, and the count
  // stays the same.
  EXPECT_EQ(ReadAheadAll(names), 1u);
  EXPECT_FALSE(pipe_writer.Opened());
  EXPECT_FALSE(linked_pipe_writer.Opened());
  close(listener);
  if (!device) GTEST_LOG_(INFO) << "no device node made (not root)";
}

// The host's reading by itself, as if the kind had changed since any look.
TEST_F(ReadAheadTest, TheHostOpensNothingButARegularFile) {
  WriteFile(At("PLAIN.DAT"), 1000);
  // An empty file has no tail, yet it counts as read: the result must differ from kNotRead.
  WriteFile(At("EMPTY.DAT"), 0);
  MakePipe(At("PIPE.DAT"));
  MakePipe(outside_ + "/pipe");
  fs::create_symlink(outside_ + "/pipe", At("TOPIPE.DAT"));
  WriteFile(outside_ + "/target", 1000);
  fs::create_symlink(outside_ + "/target", At("TOFILE.DAT"));
  WaitingWriter pipe_writer(At("PIPE.DAT"));
  WaitingWriter linked_pipe_writer(outside_ + "/pipe");
  ASSERT_TRUE(pipe_writer.InOpen());
  ASSERT_TRUE(linked_pipe_writer.InOpen());
  const host::HostFolder folder = host::OpenHostFolder(folder_);
  ASSERT_NE(folder, host::HostFolder::kNone);
  const struct {
    const char* name;
    bool read;
  } kCases[] = {{"PLAIN.DAT", true},   {"EMPTY.DAT", true},   {"PIPE.DAT", false},
                {"TOPIPE.DAT", false}, {"TOFILE.DAT", false}, {"MISSING.DAT", false},
                {"outside", false}};
  for (const auto& c : kCases)
    EXPECT_EQ(host::WarmHostFileTail(folder, c.name, 301) != host::TailWarmth::kNotRead, c.read)
        << c.name;
  host::CloseHostFolder(folder);
  EXPECT_FALSE(pipe_writer.Opened());
  EXPECT_FALSE(linked_pipe_writer.Opened());
}

TEST_F(ReadAheadTest, AFileSwappedForAPipeWhileItWaitsIsNotOpened) {
  WriteFile(At("A.DAT"), 500);
  WriteFile(At("B.DAT"), 500);
  uint64_t before = ReadAheadFilesWarmed();
  // Declared outside the block, since the writer has to go on waiting after the pause ends.
  std::unique_ptr<WaitingWriter> writer;
  {
    // Held before its threads look at anything.
    ReadAheadPause hold;
    ReadAheadFiles(folder_, {"A.DAT", "B.DAT"});
    MakePipe(At("pipe"));
    // The rename puts the pipe in the regular file's place under a name already listed.
    fs::rename(At("pipe"), At("A.DAT"));
    fs::remove(At("B.DAT"));
    fs::create_symlink(outside_, At("B.DAT"));
    writer = std::make_unique<WaitingWriter>(At("A.DAT"));
    ASSERT_TRUE(writer->InOpen());
  }
  // Only after the block: this wait needs every pause gone, or the threads would never get
  // through.
  FinishReadAhead();
  EXPECT_EQ(ReadAheadFilesWarmed() - before, 0u);
  EXPECT_FALSE(writer->Opened());
}

TEST_F(ReadAheadTest, TheListingTakesTheStatusOfWhatIsNoLink) {
  WriteFile(At("A.DAT"), 1234);
  WriteFile(outside_ + "/target", 99);
  fs::create_symlink(outside_ + "/target", At("L.DAT"));
  MakePipe(At("P.DAT"));
  // No turn is taken, so the threads look for the listing throughout, and four files are too few
  // for the folder to count as cached.
  ReadAheadAll({"A.DAT", "L.DAT", "P.DAT", "GONE.DAT"});
  ReadAheadLook status;
  ASSERT_TRUE(ReadAheadStatusOf(0, &status));
  EXPECT_EQ(status.kind, host::HostKind::kFile);
  EXPECT_EQ(status.size, 1234);
  // The listing looks at a link itself, through to its target.
  EXPECT_FALSE(ReadAheadStatusOf(1, &status));
  // A pipe's status is handed to the listing although its tail is never read.
  ASSERT_TRUE(ReadAheadStatusOf(2, &status));
  EXPECT_NE(status.kind, host::HostKind::kFile);
  // A failed status look leaves the entry unready; index 4 below equals the count of names and is
  // refused by the bounds check.
  EXPECT_FALSE(ReadAheadStatusOf(3, &status));
  EXPECT_FALSE(ReadAheadStatusOf(4, &status));
}

}  // namespace

}  // namespace read_ahead
