#include "platform/read_ahead/read_ahead.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/host_read_ahead.h"
#include "platform/run_end/break_flag.h"
#include "support/open_gate.h"
#include "support/program_deadline.h"

namespace {

namespace fs = std::filesystem;

// A writer that waits in its open of a pipe until some reader opens it: if
// it is still waiting after the read-ahead went by, no one opened the pipe.
class WaitingWriter {
 public:
  explicit WaitingWriter(const std::string& pipe) : pipe_(pipe) {
    thread_ = std::thread([this] {
      tid_ = gettid();
      int fd = open(pipe_.c_str(), O_WRONLY);
      opened_ = true;
      if (fd >= 0) close(fd);
    });
    // Held at a known point: blocked in its open.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!InOpen() && !opened_ && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~WaitingWriter() {
    // Let it go with a reader of our own.
    int reader = open(pipe_.c_str(), O_RDONLY | O_NONBLOCK);
    thread_.join();
    if (reader >= 0) close(reader);
  }
  bool Opened() const { return opened_; }
  bool InOpen() const {
    if (tid_ == 0) return false;
    std::ifstream syscall("/proc/self/task/" + std::to_string(tid_) + "/syscall");
    long number = -1;
    syscall >> number;
    return number == 257;  // openat
  }

 private:
  std::string pipe_;
  std::atomic<pid_t> tid_{0};
  std::atomic<bool> opened_{false};
  std::thread thread_;
};

class ReadAheadTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/read-ahead-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    outside_ = folder_ + "/outside";
    fs::create_directory(outside_);
  }
  void TearDown() override {
    StopReadAhead();
    fs::remove_all(folder_);
  }
  std::string At(const std::string& name) const { return folder_ + "/" + name; }
  void WriteFile(const std::string& path, size_t size) {
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
  }
  void MakePipe(const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }
  // F0.DAT, F1.DAT, ...: `count` plain files.
  std::vector<std::string> MakeFiles(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
      std::string name = "F";
      name += std::to_string(i);
      name += ".DAT";
      WriteFile(At(name), 400);
      names.push_back(name);
    }
    return names;
  }

  // Reads ahead `names` of the folder and waits until all are gone through;
  // gives how many tails were read.
  uint64_t ReadAheadAll(const std::vector<std::string_view>& names) {
    uint64_t before = ReadAheadFilesWarmed();
    ReadAheadFiles(folder_, names);
    FinishReadAhead();
    return ReadAheadFilesWarmed() - before;
  }

  // The names of the folder's files this process has open now, by any
  // thread, handles on a name alone included.
  std::vector<std::string> OpenHere() const {
    std::vector<std::string> open;
    for (const fs::directory_entry& fd : fs::directory_iterator("/proc/self/fd")) {
      std::error_code error;
      fs::path target = fs::read_symlink(fd.path(), error);
      if (!error && target.parent_path() == folder_) open.push_back(target.filename());
    }
    return open;
  }

  std::string folder_;
  std::string outside_;
};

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
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  WaitingWriter pipe_writer(At("PIPE.DAT"));
  WaitingWriter linked_pipe_writer(outside_ + "/pipe");
  ASSERT_TRUE(pipe_writer.InOpen());
  ASSERT_TRUE(linked_pipe_writer.InOpen());
  const std::vector<std::string_view> names = {
      "PIPE.DAT",   "TOFILE.DAT", "TOPIPE.DAT", "TODEVICE.DAT", "DANGLING.DAT",
      "FOLDER.DAT", "DEVICE.DAT", "SOCKET.DAT", "MISSING.DAT",  "PLAIN.DAT"};
  EXPECT_EQ(ReadAheadAll(names), 1u);
  EXPECT_FALSE(pipe_writer.Opened());
  EXPECT_FALSE(linked_pipe_writer.Opened());
  close(listener);
  if (!device) GTEST_LOG_(INFO) << "no device node made (not root)";
}

// The host's reading by itself, as if the kind had changed since any look.
TEST_F(ReadAheadTest, TheHostOpensNothingButARegularFile) {
  WriteFile(At("PLAIN.DAT"), 1000);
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
  const HostFolder folder = OpenHostFolder(folder_);
  ASSERT_NE(folder, HostFolder::kNone);
  const struct {
    const char* name;
    bool read;
  } kCases[] = {{"PLAIN.DAT", true},   {"EMPTY.DAT", true},   {"PIPE.DAT", false},
                {"TOPIPE.DAT", false}, {"TOFILE.DAT", false}, {"MISSING.DAT", false},
                {"outside", false}};
  for (const auto& c : kCases)
    EXPECT_EQ(WarmHostFileTail(folder, c.name, 301) != TailWarmth::kNotRead, c.read) << c.name;
  CloseHostFolder(folder);
  EXPECT_FALSE(pipe_writer.Opened());
  EXPECT_FALSE(linked_pipe_writer.Opened());
}

TEST_F(ReadAheadTest, AFileSwappedForAPipeWhileItWaitsIsNotOpened) {
  WriteFile(At("A.DAT"), 500);
  WriteFile(At("B.DAT"), 500);
  uint64_t before = ReadAheadFilesWarmed();
  std::unique_ptr<WaitingWriter> writer;
  {
    // Held before its threads look at anything.
    ReadAheadPause hold;
    ReadAheadFiles(folder_, {"A.DAT", "B.DAT"});
    MakePipe(At("pipe"));
    fs::rename(At("pipe"), At("A.DAT"));
    fs::remove(At("B.DAT"));
    fs::create_symlink(outside_, At("B.DAT"));
    writer = std::make_unique<WaitingWriter>(At("A.DAT"));
    ASSERT_TRUE(writer->InOpen());
  }
  FinishReadAhead();
  EXPECT_EQ(ReadAheadFilesWarmed() - before, 0u);
  EXPECT_FALSE(writer->Opened());
}

TEST_F(ReadAheadTest, TheListingTakesTheStatusOfWhatIsNoLink) {
  WriteFile(At("A.DAT"), 1234);
  WriteFile(outside_ + "/target", 99);
  fs::create_symlink(outside_ + "/target", At("L.DAT"));
  MakePipe(At("P.DAT"));
  ReadAheadAll({"A.DAT", "L.DAT", "P.DAT", "GONE.DAT"});
  HostStatus status;
  ASSERT_TRUE(ReadAheadStatusOf(0, &status));
  EXPECT_EQ(status.kind, HostKind::kFile);
  EXPECT_EQ(status.size, 1234);
  // The listing looks at a link itself, through to its target.
  EXPECT_FALSE(ReadAheadStatusOf(1, &status));
  ASSERT_TRUE(ReadAheadStatusOf(2, &status));
  EXPECT_NE(status.kind, HostKind::kFile);
  EXPECT_FALSE(ReadAheadStatusOf(3, &status));
  EXPECT_FALSE(ReadAheadStatusOf(4, &status));
}

TEST_F(ReadAheadTest, CtrlCStopsItBeforeTheNextFile) {
  const std::vector<std::string> names = MakeFiles(200);
  std::vector<std::string_view> views(names.begin(), names.end());
  uint64_t before = ReadAheadFilesWarmed();
  {
    ReadAheadPause hold;
    ReadAheadFiles(folder_, views);
    RequestBreak();
  }
  FinishReadAhead();
  EXPECT_EQ(ReadAheadFilesWarmed() - before, 0u);
  EXPECT_THROW(BreakCheck(), RunInterrupted);
}

TEST_F(ReadAheadTest, AnOpenOutOfTheListedOrderStopsIt) {
  const std::vector<std::string> names = MakeFiles(200);
  std::vector<std::string_view> views(names.begin(), names.end());
  uint64_t before = ReadAheadFilesWarmed();
  {
    ReadAheadPause hold;
    ReadAheadFiles(folder_, views);
    ReadAheadTurnOf(At("F0.DAT"));
    ReadAheadTurnOf(At("F5.DAT"));
  }
  FinishReadAhead();
  EXPECT_EQ(ReadAheadFilesWarmed() - before, 0u);
}

// Whether the thread `tid` of this process waits in a futex now.
bool WaitsInAFutex(pid_t tid) {
  std::ifstream syscall("/proc/self/task/" + std::to_string(tid) + "/syscall");
  long number = -1;
  syscall >> number;
  return number == 202;  // futex
}

// A read-ahead thread held in its open of F3.DAT: the check's turn of that
// file, or a pause, must wait until the thread has given the file back.
class HeldReadAheadTest : public ReadAheadTest, public testing::WithParamInterface<bool> {};

TEST_P(HeldReadAheadTest, TheCheckWaitsUntilTheThreadGivesTheFileBack) {
  const bool pause = GetParam();
  const std::vector<std::string> names = MakeFiles(8);
  std::vector<std::string_view> views(names.begin(), names.end());
  OpenGate gate(At("F3.DAT"));
  if (!gate.Available()) GTEST_SKIP() << "no fanotify (not root)";
  ReadAheadFiles(folder_, views);
  ASSERT_TRUE(gate.Hold());

  // The gate opens once the check waits, or once it went on without.
  const pid_t check = gettid();
  std::atomic<bool> went_on{false};
  std::thread letter([&] {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(kHungAfterSeconds);
    while (!went_on && !WaitsInAFutex(check) && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The opens after it too: a thread that hands the file over opens it
    // again.
    gate.Release();
  });
  std::vector<std::string> open;
  if (pause) {
    ReadAheadPause hold;
    open = OpenHere();
  } else {
    for (int i = 0; i <= 3; ++i) ReadAheadTurnOf(At(names[size_t(i)]));
    open = OpenHere();
  }
  went_on = true;
  letter.join();
  StopReadAhead();
  EXPECT_EQ(std::count(open.begin(), open.end(), "F3.DAT"), 0);
}

INSTANTIATE_TEST_SUITE_P(TurnAndPause, HeldReadAheadTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Pause" : "Turn");
                         });

// The handing over, with a thread held by a gate in its open of F2.DAT:
// F1.DAT is changed after the thread read it, F3.DAT before. What was read
// is handed over as it was read; what is read later is what the file is
// then, and what is no regular file by then is never opened.
enum class Change { kTail, kSwapped, kPipe, kDeleted };

class HandOverTest : public ReadAheadTest, public testing::WithParamInterface<Change> {
 protected:
  // A state file's stand-in: 400 bytes ending in `last`.
  void WriteEnding(const std::string& path, const std::string& last) {
    std::ofstream(path, std::ios::binary) << std::string(400 - last.size(), 'x') << last;
  }
  std::string TailOf(const ReadAheadTail* tail) {
    return tail ? std::string(tail->bytes, tail->count).substr(tail->count - 4) : "none";
  }
  uint64_t InodeOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
  }
  // F1.DAT or F3.DAT changed; a pipe's writer comes to `writer`.
  void Make(Change change, const std::string& name, std::unique_ptr<WaitingWriter>& writer) {
    const std::string path = At(name);
    switch (change) {
      case Change::kTail:
        WriteEnding(path, "NEW!");
        break;
      case Change::kSwapped:
        WriteEnding(outside_ + "/other", "OTHR");
        fs::rename(outside_ + "/other", path);
        break;
      case Change::kPipe:
        fs::remove(path);
        MakePipe(path);
        writer = std::make_unique<WaitingWriter>(path);
        break;
      case Change::kDeleted:
        fs::remove(path);
        break;
    }
  }
};

TEST_P(HandOverTest, WhatWasReadIsHandedOverAndWhatChangedBeforeIsReadAsItIsThen) {
  if (!HostHandsOverReadAhead()) GTEST_SKIP() << "the host does not hand over";
  const Change change = GetParam();
  std::vector<std::string> names;
  for (int i = 0; i < 8; ++i) {
    names.push_back("F" + std::to_string(i) + ".DAT");
    WriteEnding(At(names.back()), "OLD" + std::to_string(i));
  }
  std::vector<std::string_view> views(names.begin(), names.end());
  const uint64_t read_inode = InodeOf(At("F1.DAT"));
  OpenGate gate(At("F2.DAT"));
  if (!gate.Available()) GTEST_SKIP() << "no fanotify (not root)";
  const uint64_t before = ReadAheadFilesWarmed();
  ReadAheadFiles(folder_, views);
  // The listing's warming opens it first; then every file is warmed, and
  // the next open of F2.DAT is the handing over's, at the first turn.
  ASSERT_TRUE(gate.Pass());
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(kHungAfterSeconds);
  while (ReadAheadFilesWarmed() - before < names.size() &&
         std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::string first;
  std::thread check([&] { first = TailOf(ReadAheadTurnOf(At("F0.DAT"))); });
  ASSERT_TRUE(gate.Hold());
  std::unique_ptr<WaitingWriter> after_writer, before_writer;
  Make(change, "F1.DAT", after_writer);
  Make(change, "F3.DAT", before_writer);
  gate.Let();
  check.join();
  EXPECT_EQ(first, "OLD0");

  const ReadAheadTail* tail = ReadAheadTurnOf(At("F1.DAT"));
  EXPECT_EQ(TailOf(tail), "OLD1");
  if (tail) {
    EXPECT_EQ(tail->status.inode, read_inode);
  }
  EXPECT_EQ(TailOf(ReadAheadTurnOf(At("F2.DAT"))), "OLD2");
  tail = ReadAheadTurnOf(At("F3.DAT"));
  const char* expected[] = {"NEW!", "OTHR", "none", "none"};
  EXPECT_EQ(TailOf(tail), expected[int(change)]);
  if (tail) {
    EXPECT_EQ(tail->status.inode, InodeOf(At("F3.DAT")));
  }
  for (size_t i = 4; i < names.size(); ++i)
    EXPECT_EQ(TailOf(ReadAheadTurnOf(At(names[i]))), "OLD" + std::to_string(i));
  StopReadAhead();
  if (after_writer) {
    EXPECT_FALSE(after_writer->Opened());
  }
  if (before_writer) {
    EXPECT_FALSE(before_writer->Opened());
  }
}

std::string ChangeName(const testing::TestParamInfo<Change>& info) {
  const char* const kNames[] = {"Tail", "Swapped", "Pipe", "Deleted"};
  return kNames[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Changes, HandOverTest,
                         testing::Values(Change::kTail, Change::kSwapped, Change::kPipe,
                                         Change::kDeleted),
                         ChangeName);

// Ctrl+C while the check waits for files the threads are still reading:
// they stop before their next file, the check goes on without them, and
// nothing after is handed over.
TEST_F(ReadAheadTest, CtrlCWithTheThreadsAheadStopsThemAndTheCheckGoesOn) {
  if (!HostHandsOverReadAhead()) GTEST_SKIP() << "the host does not hand over";
  const std::vector<std::string> names = MakeFiles(8);
  std::vector<std::string_view> views(names.begin(), names.end());
  OpenGate gate(At("F2.DAT"));
  if (!gate.Available()) GTEST_SKIP() << "no fanotify (not root)";
  const uint64_t before = ReadAheadFilesWarmed();
  ReadAheadFiles(folder_, views);
  ASSERT_TRUE(gate.Pass());
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(kHungAfterSeconds);
  while (ReadAheadFilesWarmed() - before < names.size() &&
         std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  bool handed = false;
  std::thread check([&] { handed = ReadAheadTurnOf(At("F0.DAT")) != nullptr; });
  ASSERT_TRUE(gate.Hold());
  RequestBreak();
  gate.Let();
  check.join();
  EXPECT_TRUE(handed);
  // F2.DAT was read already when the break came; nothing after it.
  EXPECT_NE(ReadAheadTurnOf(At("F1.DAT")), nullptr);
  EXPECT_NE(ReadAheadTurnOf(At("F2.DAT")), nullptr);
  for (size_t i = 3; i < names.size(); ++i)
    EXPECT_EQ(ReadAheadTurnOf(At(names[i])), nullptr) << names[i];
  StopReadAhead();
  EXPECT_THROW(BreakCheck(), RunInterrupted);
}

// What a test of a whole listing and its check looks at: the turns in
// order, and none counted after the first out of it.
TEST_F(ReadAheadTest, CountsTheTurnsInOrderUpToTheFirstOutOfIt) {
  const std::vector<std::string> names = MakeFiles(100);
  std::vector<std::string_view> views(names.begin(), names.end());
  ReadAheadFiles(folder_, views);
  EXPECT_EQ(ReadAheadTurnsInOrder(), 0u);
  ReadAheadTurnOf(At("F0.DAT"));
  ReadAheadTurnOf(At("F1.DAT"));
  EXPECT_EQ(ReadAheadTurnsInOrder(), 2u);
  EXPECT_EQ(ReadAheadTurnOf(At("F5.DAT")), nullptr);
  EXPECT_EQ(ReadAheadTurnOf(At("F2.DAT")), nullptr);
  EXPECT_EQ(ReadAheadTurnsInOrder(), 2u);
  ReadAheadFiles(folder_, views);
  EXPECT_EQ(ReadAheadTurnsInOrder(), 0u);
}

}  // namespace
