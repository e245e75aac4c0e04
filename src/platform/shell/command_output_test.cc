// ">name" and ">>name" on a symbolic link: the interpreter replaces the link
// with a new file and leaves what it points to as it was.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files/file_table.h"
#include "platform/shell/command_shell.h"
#include "platform/world/console.h"
#include "support/link_target.h"
#include "support/temp_dos_world.h"
#include "support/test_helpers.h"

namespace shell {

namespace fs = std::filesystem;

namespace {

struct RedirectCase {
  std::string redirection;  // ">" or ">>"
  LinkTarget target;
};

void PrintTo(const RedirectCase& c, std::ostream* os) {
  *os << c.redirection << " to a link to a " << c.target;
}

class LinkRedirectTest : public testing::TestWithParam<RedirectCase> {};

TEST_P(LinkRedirectTest, WritesAFreshFileInsteadOfTheLink) {
  const RedirectCase& c = GetParam();
  TempDosWorld world;
  std::string start = world.DriveC() + "/START";
  std::string target = MakeLinkTarget(world, c.target);
  fs::create_symlink(target, start + "/Out.txt");
  std::string screen;
  world::CaptureScreen(&screen);

  CommandShell("cd " + c.redirection + "out.txt");
  // The folder's entries know the new file: it opens as a file, and a
  // second ">>" adds to it.
  common::FileNumber file = 0;
  EXPECT_EQ(ErrorOf([&] { file = files::OpenTextRead("OUT.TXT"); }), 0);
  if (file) {
    EXPECT_EQ(files::ReadLine(file), "C:\\START");
  }
  files::CloseAllFiles();
  CommandShell("cd >>out.txt");
  world::FlushScreen();
  world::CaptureScreen(nullptr);

  EXPECT_EQ(screen, "");
  EXPECT_FALSE(fs::is_symlink(start + "/Out.txt"));
  EXPECT_EQ(TempWorld::ReadFile(start + "/Out.txt"), "C:\\START\r\nC:\\START\r\n");
  ExpectLinkTargetUntouched(target, c.target);
}

INSTANTIATE_TEST_SUITE_P(Redirections, LinkRedirectTest,
                         testing::Values(RedirectCase{">", LinkTarget::kFile},
                                         RedirectCase{">", LinkTarget::kNothing},
                                         RedirectCase{">", LinkTarget::kFolder},
                                         RedirectCase{">>", LinkTarget::kFile},
                                         RedirectCase{">>", LinkTarget::kNothing},
                                         RedirectCase{">>", LinkTarget::kFolder}));

}  // namespace

}  // namespace shell
