/*
 * Sets up what a link will point to and checks later that nothing reached it. The modification
 * time is set far back, so a write through the link shows even when it puts the same bytes back.
 * The check needs the path and the kind that MakeLinkTarget was used with.
 */
#include "support/link_target.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

namespace {

constexpr time_t kLongPast = 1000000000;
constexpr char kTargetBytes[] = "the target's bytes\n";

}  // namespace

std::ostream& operator<<(std::ostream& out, LinkTarget target) {
  return out << (target == LinkTarget::kFile     ? "file"
                 : target == LinkTarget::kFolder ? "folder"
                                                 : "missing name");
}

std::string MakeLinkTarget(const TempWorld& world, LinkTarget kind) {
  std::string target = world.root() + "/outside/target";
  TempWorld::MakeFolder(world.root() + "/outside");
  if (kind == LinkTarget::kFile) TempWorld::WriteFile(target, kTargetBytes);
  if (kind == LinkTarget::kFolder) TempWorld::MakeFolder(target);
  // The times are set last, since writing the file would move them to the present.
  timespec times[2] = {{kLongPast, 0}, {kLongPast, 0}};
  if (kind != LinkTarget::kNothing) utimensat(AT_FDCWD, target.c_str(), times, 0);
  return target;
}

void ExpectLinkTargetUntouched(const std::string& path, LinkTarget kind) {
  namespace fs = std::filesystem;
  struct stat info {};
  switch (kind) {
    case LinkTarget::kFile:
      EXPECT_EQ(TempWorld::ReadFile(path), kTargetBytes);
      ASSERT_EQ(lstat(path.c_str(), &info), 0) << path;
      EXPECT_EQ(info.st_mtim.tv_sec, kLongPast);
      break;
    case LinkTarget::kFolder:
      EXPECT_TRUE(fs::is_empty(path));
      ASSERT_EQ(lstat(path.c_str(), &info), 0) << path;
      EXPECT_EQ(info.st_mtim.tv_sec, kLongPast);
      break;
    case LinkTarget::kNothing:
      // symlink_status does not follow links, so even a dangling link at this path counts as
      // something made there.
      EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
      break;
  }
}
