// Ctrl+C while a command runs: the listing of a big folder is cut short as
// DOS would cut it, and the run then ends as interrupted instead of judging
// and deleting on what was listed so far.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "support/host_snapshot.h"
#include "support/running_program.h"
#include "support/state_files.h"
#include "support/temp_world.h"

namespace {

constexpr int kFiles = 40000;

class CommandBreakTest : public testing::Test {
 protected:
  std::string Kazaa() const { return world_.DriveE() + "/KAZAA"; }
  std::string Start() const { return world_.DriveC() + "/START"; }

  TempWorld world_;
};

off_t SizeOf(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_size : -1;
}

TEST_F(CommandBreakTest, CtrlCDuringTheListingEndsTheRunBeforeAnyDeletion) {
  MakeStateFolder(Kazaa(), kFiles, "E:\\KAZAA\\", {"--mix", "0,1,0,0", "--payload", "10"});
  const HostSnapshot before = SnapshotTree(Kazaa());
  const std::string work_file = Start() + "/datwacht.dum";

  // Without reading ahead the listing looks at each file itself, which
  // leaves the break time to come while the listing is written.
  RunningProgram running = StartProgram({"E:\\KAZAA"}, Start(), {"DATWACHT_READ_AHEAD=0"});
  // The first listing is a few lines; the second one has written its first
  // blocks of the folder's entries when the work file passes 64 KiB.
  bool seen = false;
  for (int i = 0; i < 20000 && !seen; ++i) {
    seen = SizeOf(work_file) > 64 * 1024;
    if (!seen) usleep(500);
  }
  kill(running.pid, SIGINT);
  ProgramRun run = FinishProgram(running);

  ASSERT_TRUE(seen) << run.output;
  EXPECT_EQ(run.status, 130) << run.output.substr(0, 2000);
  EXPECT_TRUE(run.output.ends_with("*Unterbrochen*")) << run.output.substr(0, 2000);
  EXPECT_EQ(run.output.find("DEFEKT: "), std::string::npos);
  // The break came while the listing was written: it stops short of its end.
  const std::string listed = TempWorld::ReadFile(work_file);
  EXPECT_EQ(listed.find("Datei(en)"), std::string::npos);
  // Fewer lines than files: entries are missing too, not the footer alone.
  // How many depends on how soon the host delivers the break.
  EXPECT_LT(std::count(listed.begin(), listed.end(), '\n'), kFiles);
  EXPECT_TRUE(SnapshotChanges(before, SnapshotTree(Kazaa())).empty());
}

}  // namespace
