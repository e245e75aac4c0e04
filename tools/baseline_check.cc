// baseline_check: the work a folder check cannot avoid, as a yardstick for the benchmark.
//
//   baseline_check HOSTDIR LOGPATH
//
// Lists HOSTDIR, and for each file whose name ends in ".dat" (any letter case)
// opens it, reads its last 301 bytes, writes one line to standard output and the
// same line to LOGPATH, and closes it. A failure prints one line to stderr and
// ends with status 2.

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "baseline_check: %s\n", message.c_str());
  std::exit(2);
}

bool IsStateFileName(const char* name) {
  size_t length = std::strlen(name);
  return length >= 4 && strcasecmp(name + length - 4, ".dat") == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) Fail("usage: baseline_check HOSTDIR LOGPATH");
  std::string folder = argv[1];
  FILE* log = std::fopen(argv[2], "wb");
  if (!log) Fail(std::string("cannot create ") + argv[2] + ": " + std::strerror(errno));
  DIR* listing = opendir(folder.c_str());
  if (!listing) Fail("cannot list " + folder + ": " + std::strerror(errno));

  int folder_fd = dirfd(listing);
  char tail[301];
  while (dirent* entry = readdir(listing)) {
    if (!IsStateFileName(entry->d_name)) continue;
    int fd = openat(folder_fd, entry->d_name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail(std::string("cannot open ") + entry->d_name + ": " + std::strerror(errno));
    struct stat info {};
    if (fstat(fd, &info) != 0) Fail(std::string("cannot stat ") + entry->d_name);
    off_t wanted = info.st_size < off_t(sizeof tail) ? info.st_size : off_t(sizeof tail);
    ssize_t got = pread(fd, tail, size_t(wanted), info.st_size - wanted);
    if (got != wanted) Fail(std::string("cannot read ") + entry->d_name);
    close(fd);
    // A line of about the size of a verdict line: the name and whether the signature is there.
    bool signature = got >= 10 && std::memcmp(tail + got - 10, "KAZA", 4) == 0;
    const char* verdict = signature ? "KAZA:   " : "NOFILE: ";
    std::fprintf(stdout, "%s%s\r\n", verdict, entry->d_name);
    std::fprintf(log, "%s%s\r\n", verdict, entry->d_name);
  }
  closedir(listing);
  if (std::fflush(stdout) != 0 || std::fclose(log) != 0) Fail("cannot write the output");
  return 0;
}
