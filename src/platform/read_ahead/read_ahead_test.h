// The read-ahead tests' fixture: a folder of their own, and a pipe's writer
// that shows whether anyone opened the pipe.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/read_ahead/read_ahead.h"
#include "support/program_deadline.h"

namespace read_ahead::test {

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

  // Waits until the threads have read `count` tails since `before` (a
  // count of ReadAheadFilesWarmed), or gives up after the program's time.
  void WaitUntilWarmed(uint64_t before, size_t count) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(kHungAfterSeconds);
    while (ReadAheadFilesWarmed() - before < count && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  // The names of the folder's files this process has open now, by any
  // thread, handles on a name alone included: each thread's own table of
  // handles, where it has one, as well as the process's.
  std::vector<std::string> OpenHere() const {
    std::vector<std::string> open;
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/self/task")) {
      std::error_code error;
      for (const fs::directory_entry& fd : fs::directory_iterator(task.path() / "fd", error)) {
        fs::path target = fs::read_symlink(fd.path(), error);
        if (!error && target.parent_path() == folder_) open.push_back(target.filename());
      }
    }
    return open;
  }

  std::string folder_;
  std::string outside_;
};

}  // namespace read_ahead::test
