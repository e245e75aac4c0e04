// A symbolic link named like the log or the work file in the start
// directory: the run replaces the link with a file of its own and never
// writes to, or through, what the link points to.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/link_target.h"
#include "support/run_program.h"
#include "support/run_texts.h"
#include "support/state_files.h"
#include "support/temp_world.h"
#include "support/wine_mode.h"

namespace fs = std::filesystem;

namespace {

struct LinkCase {
  std::string name;  // in the start directory
  LinkTarget target;
};

void PrintTo(const LinkCase& c, std::ostream* os) {
  *os << c.name << " to a " << c.target;
}

class LinkWriteTest : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkWriteTest, ReplacesTheLinkAndLeavesItsTargetAlone) {
  // A Windows program cannot tell a host link from its target under Wine 8:
  // it has no reparse point, and writes and deletions would go to the
  // target. The Windows build refuses such a name instead of replacing it
  // (WindowsBuildTest.AUnixLinkIsNeitherDeletedNorWrittenThrough).
  SKIP_UNDER_WINE("Wine 8 shows a Unix symbolic link as the file it points to");
  const LinkCase& c = GetParam();
  TempWorld world;
  std::string start = world.DriveC() + "/START";
  MakeStateFile(world.DriveE() + "/KAZAA/LIED.DAT", "E:\\KAZAA\\LIED.MP3");
  std::string target = MakeLinkTarget(world, c.target);
  fs::create_symlink(target, start + "/" + c.name);

  ProgramRun run = RunProgram({"E:\\KAZAA"}, start);

  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(LogBody(start + "/datwacht.log"),
            Lines({"", "OK:     LIED.DAT - LIED.MP3"}) + Lines(LogSummary({.ok = 1})));
  EXPECT_FALSE(fs::is_symlink(start + "/datwacht.log"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(start + "/datwacht.dum")));
  ExpectLinkTargetUntouched(target, c.target);
}

INSTANTIATE_TEST_SUITE_P(Links, LinkWriteTest,
                         testing::Values(LinkCase{"datwacht.log", LinkTarget::kFile},
                                         LinkCase{"datwacht.log", LinkTarget::kNothing},
                                         LinkCase{"datwacht.log", LinkTarget::kFolder},
                                         LinkCase{"datwacht.dum", LinkTarget::kFile},
                                         LinkCase{"datwacht.dum", LinkTarget::kNothing},
                                         LinkCase{"DATWACHT.DUM", LinkTarget::kFolder}));

}  // namespace
