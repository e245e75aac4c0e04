/*
 * A forked child takes the hold and answers through a pipe, so the constructor returns once the
 * outcome is known; the destructor kills and reaps the child.
 */
#include "support/file_holder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

Holder::Holder(const std::string& path, Hold hold) {
  int ready[2];
  if (pipe(ready) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(ready[0]);
    const bool writes =
        hold == Hold::kOpenForWriting || hold == Hold::kPosixLock || hold == Hold::kOfdLock;
    const int fd = open(path.c_str(), writes ? O_RDWR : O_RDONLY);
    // Zero start and length lock the whole file; fcntl's write lock needs the O_RDWR above.
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    bool held = fd >= 0;
    if (held && hold == Hold::kFlock) held = flock(fd, LOCK_EX) == 0;
    if (held && hold == Hold::kPosixLock) held = fcntl(fd, F_SETLK, &range) == 0;
    if (held && hold == Hold::kOfdLock) held = fcntl(fd, F_OFD_SETLK, &range) == 0;
    const char answer = held ? '1' : '0';
    if (write(ready[1], &answer, 1) != 1) _exit(1);
    for (;;) pause();
  }
  // Otherwise a child dying unanswered would leave the read below waiting forever.
  close(ready[1]);
  char answer = '0';
  held_ = pid_ > 0 && read(ready[0], &answer, 1) == 1 && answer == '1';
  close(ready[0]);
}

Holder::~Holder() {
  // After a failed pipe or fork pid_ is -1, which kill would take as every process.
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}
