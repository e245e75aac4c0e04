#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/host/host_read_ahead.h"
#include "platform/read_ahead/read_ahead.h"
#include "platform/run_end/break_flag.h"
#include "read_ahead_test.h"
#include "support/open_gate.h"

namespace read_ahead {

namespace {

namespace fs = std::filesystem;
using test::ReadAheadTest;
using test::WaitingWriter;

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
  if (!host::HostHandsOverReadAhead()) GTEST_SKIP() << "the host does not hand over";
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
  WaitUntilWarmed(before, names.size());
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
  if (!host::HostHandsOverReadAhead()) GTEST_SKIP() << "the host does not hand over";
  const std::vector<std::string> names = MakeFiles(8);
  std::vector<std::string_view> views(names.begin(), names.end());
  OpenGate gate(At("F2.DAT"));
  if (!gate.Available()) GTEST_SKIP() << "no fanotify (not root)";
  const uint64_t before = ReadAheadFilesWarmed();
  ReadAheadFiles(folder_, views);
  ASSERT_TRUE(gate.Pass());
  WaitUntilWarmed(before, names.size());
  bool handed = false;
  std::thread check([&] { handed = ReadAheadTurnOf(At("F0.DAT")) != nullptr; });
  ASSERT_TRUE(gate.Hold());
  run_end::RequestBreak();
  gate.Let();
  check.join();
  EXPECT_TRUE(handed);
  // F2.DAT was read already when the break came; nothing after it.
  EXPECT_NE(ReadAheadTurnOf(At("F1.DAT")), nullptr);
  EXPECT_NE(ReadAheadTurnOf(At("F2.DAT")), nullptr);
  for (size_t i = 3; i < names.size(); ++i)
    EXPECT_EQ(ReadAheadTurnOf(At(names[i])), nullptr) << names[i];
  StopReadAhead();
  EXPECT_THROW(run_end::BreakCheck(), run_end::RunInterrupted);
}

}  // namespace

}  // namespace read_ahead
