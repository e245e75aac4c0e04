// A check only reads: a listed name that is no regular file (a pipe, a
// socket, a device node, also behind a link) is judged as an empty file at
// once and never opened, and a regular file is opened for reading only.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "support/inotify_watch.h"
#include "support/open_gate.h"
#include "support/program_deadline.h"
#include "support/run_texts.h"
#include "support/running_program.h"
#include "support/special_files.h"
#include "support/state_files.h"
#include "support/temp_world.h"
#include "support/wine_mode.h"

namespace {

namespace fs = std::filesystem;

// A node like /dev/null of the test's own, so that no one else's use of the
// device shows in its events.
bool MakeDeviceNode(const std::string& path) {
  return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

struct SpecialCase {
  std::string name;
  // Makes the node at the path given; false when it cannot be had here.
  std::function<bool(const std::string&)> make;
  // P.DAT is a link to the node beside the drive's folders, not the node.
  bool behind_link;
};

void PrintTo(const SpecialCase& c, std::ostream* os) {
  *os << c.name;
}

class SpecialNameTest : public testing::TestWithParam<SpecialCase> {
 protected:
  std::string Kazaa() const { return world_.DriveE() + "/KAZAA"; }
  std::string Start() const { return world_.DriveC() + "/START"; }

  TempWorld world_;
};

TEST_P(SpecialNameTest, IsJudgedAsAnEmptyFileAtOnceAndNeverOpened) {
  SKIP_UNDER_WINE("a FIFO, socket or device node has no Windows counterpart");
  const SpecialCase& c = GetParam();
  TempWorld::MakeFolder(Kazaa());
  MakeStateFile(Kazaa() + "/A.DAT", "E:\\KAZAA\\A.MP3");
  const std::string node = c.behind_link ? world_.DriveC() + "/node" : Kazaa() + "/P.DAT";
  if (!c.make(node)) GTEST_SKIP() << "cannot make the node here";
  if (c.behind_link) fs::create_symlink(node, Kazaa() + "/P.DAT");
  Watch watch;
  ASSERT_TRUE(watch.Add(node, IN_OPEN | IN_MODIFY | IN_CLOSE_WRITE));

  RunningProgram running = StartProgram({"E:\\KAZAA"}, Start());
  bool timed_out = false;
  ProgramRun run = FinishProgramWithin(running, kHungAfterSeconds, &timed_out);

  EXPECT_FALSE(timed_out) << "the check waited in the open";
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find(Lines({"OK:     A.DAT - A.MP3", "NOFILE: P.DAT"})), std::string::npos)
      << run.output;
  EXPECT_EQ(watch.Seen(), 0u);
  EXPECT_TRUE(fs::exists(fs::symlink_status(Kazaa() + "/P.DAT")));
}

INSTANTIATE_TEST_SUITE_P(
    Nodes, SpecialNameTest,
    testing::Values(
        SpecialCase{"NamedPipe", [](const std::string& p) { return mkfifo(p.c_str(), 0666) == 0; },
                    false},
        SpecialCase{"LinkToNamedPipe",
                    [](const std::string& p) { return mkfifo(p.c_str(), 0666) == 0; }, true},
        SpecialCase{"Socket", MakeSocket, false}, SpecialCase{"LinkToSocket", MakeSocket, true},
        SpecialCase{"DeviceNode", MakeDeviceNode, false},
        SpecialCase{"LinkToDeviceNode", MakeDeviceNode, true}),
    [](const testing::TestParamInfo<SpecialCase>& info) { return info.param.name; });

// B.DAT is a regular file when the folder is listed and read, and a link to
// a device node by the time it is checked (a gate before it holds the run
// in between): it is still never opened.
TEST(SpecialNameSwapTest, ALinkPutInPlaceOfAListedFileIsNeverFollowed) {
  SKIP_UNDER_WINE("a device node has no Windows counterpart");
  TempWorld world;
  const std::string kazaa = world.DriveE() + "/KAZAA";
  const std::string node = world.DriveC() + "/node";
  TempWorld::MakeFolder(kazaa);
  OpenGate gate(kazaa + "/A.DAT");
  if (!gate.Available()) GTEST_SKIP() << "no open gate without root";
  if (!MakeDeviceNode(node)) GTEST_SKIP() << "cannot make the node here";
  MakeStateFile(kazaa + "/B.DAT", "E:\\KAZAA\\B.MP3");
  Watch watch;
  ASSERT_TRUE(watch.Add(node, IN_OPEN | IN_MODIFY | IN_CLOSE_WRITE));

  RunningProgram running = StartProgram({"E:\\KAZAA"}, world.DriveC() + "/START");
  bool held = gate.Hold();
  if (held) {
    fs::create_symlink(node, kazaa + "/B.new");
    fs::rename(kazaa + "/B.new", kazaa + "/B.DAT");
  }
  gate.Release();
  ProgramRun run = FinishProgramWithin(running, kHungAfterSeconds);

  ASSERT_TRUE(held) << run.output;
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find(Lines({"NOFILE: A.DAT", "NOFILE: B.DAT"})), std::string::npos)
      << run.output;
  EXPECT_EQ(watch.Seen(), 0u);
}

// No file of any verdict is opened for writing, so no one watching the
// folder (the download client, a backup) sees it written.
TEST(ReadOnlyCheckTest, NoListedFileIsOpenedForWriting) {
  TempWorld world;
  const std::string kazaa = world.DriveE() + "/KAZAA";
  MakeStateFolder(kazaa, 40, "E:\\KAZAA\\", {"--mix", "1,1,1,1", "--other", "D:\\KAZAA\\"});
  Watch watch;
  ASSERT_TRUE(watch.Add(kazaa, IN_OPEN | IN_MODIFY | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE));

  RunningProgram running = StartProgram({"E:\\KAZAA", "/nokill"}, world.DriveC() + "/START");
  ProgramRun run = FinishProgramWithin(running, kHungAfterSeconds);

  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("Zusammen 40  Dateien."), std::string::npos) << run.output;
  const uint32_t seen = watch.Seen();
  EXPECT_TRUE(seen & IN_CLOSE_NOWRITE) << "no file was read";
  EXPECT_FALSE(seen & (IN_MODIFY | IN_CLOSE_WRITE));
}

}  // namespace
