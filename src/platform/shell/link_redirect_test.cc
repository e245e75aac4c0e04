// ">name" and ">>name" on a symbolic link: the interpreter replaces the link
// with a new file and leaves what it points to as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/console.h"
#include "platform/files/file_services.h"
#include "platform/shell/command_shell.h"
#include "support/temp_world.h"
#include "support/test_helpers.h"

namespace fs = std::filesystem;

namespace {

enum class Target { kFile, kNothing, kFolder };

struct RedirectCase {
  std::string redirection;  // ">" or ">>"
  Target target;
};

void PrintTo(const RedirectCase& c, std::ostream* os) {
  *os << c.redirection << " to a link to a "
      << (c.target == Target::kFile     ? "file"
          : c.target == Target::kFolder ? "folder"
                                        : "missing name");
}

class LinkRedirectTest : public testing::TestWithParam<RedirectCase> {};

TEST_P(LinkRedirectTest, WritesAFreshFileInsteadOfTheLink) {
  const RedirectCase& c = GetParam();
  TempWorld world;
  std::string start = world.DriveC() + "/START";
  std::string target = world.root() + "/outside/target";
  TempWorld::MakeFolder(world.root() + "/outside");
  if (c.target == Target::kFile) TempWorld::WriteFile(target, "the target's bytes\n");
  if (c.target == Target::kFolder) TempWorld::MakeFolder(target);
  // The stamp is set after the target is made, since making it would renew the time. Any later
  // write to the file, or a new entry in the folder, would move it off 1000000000. A missing
  // target has nothing to stamp.
  timespec old_times[2] = {{1000000000, 0}, {1000000000, 0}};
  if (c.target != Target::kNothing) utimensat(AT_FDCWD, target.c_str(), old_times, 0);
  // The link is "Out.txt" but the commands say "out.txt", so the lookup has to match without
  // regard to case; the checks below expect the new file under the link's own spelling.
  fs::create_symlink(target, start + "/Out.txt");
  std::string screen;
  CaptureScreen(&screen);

  CommandShell("cd " + c.redirection + "out.txt");
  // The folder's entries know the new file: it opens as a file, and a
  // second ">>" adds to it.
  FileNumber file = 0;
  // If the open raises an error, `file` stays 0 and the read is skipped, so the test goes on to
  // the checks below.
  EXPECT_EQ(ErrorOf([&] { file = OpenTextRead("OUT.TXT"); }), 0);
  if (file) {
    EXPECT_EQ(ReadLine(file), "C:\\START");
  }
  CloseAllFiles();
  // This is ">>" in both kinds of case, so two lines are expected even after a first ">".
  CommandShell("cd >>out.txt");
  FlushScreen();
  CaptureScreen(nullptr);

  // An empty screen shows that both outputs went to the file and that no error text was printed.
  EXPECT_EQ(screen, "");
  EXPECT_FALSE(fs::is_symlink(start + "/Out.txt"));
  EXPECT_EQ(TempWorld::ReadFile(start + "/Out.txt"), "C:\\START\r\nC:\\START\r\n");
  struct stat info {};
  switch (c.target) {
    case Target::kFile:
      EXPECT_EQ(TempWorld::ReadFile(target), "the target's bytes\n");
      ASSERT_EQ(stat(target.c_str(), &info), 0);
      EXPECT_EQ(info.st_mtim.tv_sec, 1000000000);
      break;
    case Target::kFolder:
      EXPECT_TRUE(fs::is_empty(target));
      ASSERT_EQ(stat(target.c_str(), &info), 0);
      EXPECT_EQ(info.st_mtim.tv_sec, 1000000000);
      break;
    case Target::kNothing:
      // symlink_status does not follow links, so even a dangling link left at the target's name
      // would count as existing.
      EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Redirections, LinkRedirectTest,
    testing::Values(RedirectCase{">", Target::kFile}, RedirectCase{">", Target::kNothing},
                    RedirectCase{">", Target::kFolder}, RedirectCase{">>", Target::kFile},
                    RedirectCase{">>", Target::kNothing}, RedirectCase{">>", Target::kFolder}));

}  // namespace
