#include "platform/world/run_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/temp_dos_world.h"
#include "support/test_helpers.h"

namespace world {

namespace {

// Another process locks the start directory (the current one) until it is
// killed.
pid_t LockInAnotherProcess() {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open(".", O_RDONLY | O_DIRECTORY);
    char answer = fd >= 0 && flock(fd, LOCK_EX) == 0 ? '1' : '0';
    if (write(ready[1], &answer, 1) != 1) _exit(1);
    for (;;) pause();
  }
  char answer = '0';
  if (read(ready[0], &answer, 1) != 1 || answer != '1') {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
  close(ready[0]);
  close(ready[1]);
  return pid;
}

TEST(RunLockTest, AStartDirectoryLockedByAnotherProcessIs70) {
  TempDosWorld world;
  pid_t other = LockInAnotherProcess();
  ASSERT_GT(other, 0);
  int error = ErrorOf([] { LockStartDirectory(); });
  kill(other, SIGKILL);
  waitpid(other, nullptr, 0);
  EXPECT_EQ(error, 70);
  // Free again once the other process is gone.
  EXPECT_EQ(ErrorOf([] { LockStartDirectory(); }), 0);
}

// Runs in one process, as the tests make them, one world after the other:
// the lock already held stands in no one's way, and a new directory takes
// the lock over.
TEST(RunLockTest, TheSameProcessMayLockAgainAndMoveOn) {
  {
    TempDosWorld first;
    EXPECT_EQ(ErrorOf([] { LockStartDirectory(); }), 0);
    EXPECT_EQ(ErrorOf([] { LockStartDirectory(); }), 0);
  }
  TempDosWorld second;
  EXPECT_EQ(ErrorOf([] { LockStartDirectory(); }), 0);
  // The lock really is held here now.
  int probe = open(".", O_RDONLY | O_DIRECTORY);
  EXPECT_NE(flock(probe, LOCK_EX | LOCK_NB), 0);
  close(probe);
}

}  // namespace

}  // namespace world
