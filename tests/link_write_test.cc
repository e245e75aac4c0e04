// A symbolic link named like the log or the work file in the start
// directory: the run replaces the link with a file of its own and never
// writes to, or through, what the link points to.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/run_program.h"
#include "support/run_texts.h"
#include "support/state_files.h"
#include "support/temp_world.h"

namespace fs = std::filesystem;

namespace {

enum class Target { kFile, kNothing, kFolder };

struct LinkCase {
  std::string name;  // in the start directory
  Target target;
};

void PrintTo(const LinkCase& c, std::ostream* os) {
  *os << c.name << " to a "
      << (c.target == Target::kFile     ? "file"
          : c.target == Target::kFolder ? "folder"
                                        : "missing name");
}

timespec ChangeTime(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info.st_mtim;
}

class LinkWriteTest : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkWriteTest, ReplacesTheLinkAndLeavesItsTargetAlone) {
  const LinkCase& c = GetParam();
  TempWorld world;
  std::string start = world.DriveC() + "/START";
  MakeStateFile(world.DriveE() + "/KAZAA/LIED.DAT", "E:\\KAZAA\\LIED.MP3");
  // Outside every drive, with a time long past that any write would move.
  std::string target = world.root() + "/outside/target";
  TempWorld::MakeFolder(world.root() + "/outside");
  if (c.target == Target::kFile) TempWorld::WriteFile(target, "the target's bytes\n");
  if (c.target == Target::kFolder) TempWorld::MakeFolder(target);
  timespec old_times[2] = {{1000000000, 0}, {1000000000, 0}};
  if (c.target != Target::kNothing) utimensat(AT_FDCWD, target.c_str(), old_times, 0);
  fs::create_symlink(target, start + "/" + c.name);

  ProgramRun run = RunProgram({"E:\\KAZAA"}, start);

  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(LogBody(start + "/datwacht.log"),
            Lines({"", "OK:     LIED.DAT - LIED.MP3"}) + Lines(LogSummary(0, 0, 1, 0)));
  EXPECT_FALSE(fs::is_symlink(start + "/datwacht.log"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(start + "/datwacht.dum")));
  switch (c.target) {
    case Target::kFile:
      EXPECT_EQ(TempWorld::ReadFile(target), "the target's bytes\n");
      EXPECT_EQ(ChangeTime(target).tv_sec, 1000000000);
      break;
    case Target::kFolder:
      EXPECT_TRUE(fs::is_empty(target));
      EXPECT_EQ(ChangeTime(target).tv_sec, 1000000000);
      break;
    case Target::kNothing:
      EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Links, LinkWriteTest,
                         testing::Values(LinkCase{"datwacht.log", Target::kFile},
                                         LinkCase{"datwacht.log", Target::kNothing},
                                         LinkCase{"datwacht.log", Target::kFolder},
                                         LinkCase{"datwacht.dum", Target::kFile},
                                         LinkCase{"datwacht.dum", Target::kNothing},
                                         LinkCase{"DATWACHT.DUM", Target::kFolder}));

}  // namespace
