// parallel_baseline_check: the unavoidable work of a folder check spread over
// threads, as a yardstick for a cold folder in the benchmark.
//
//   parallel_baseline_check HOSTDIR LOGPATH [THREADS]
//
// Lists HOSTDIR; THREADS threads (16 unless given) open the files whose name
// ends in ".dat" (any letter case), read their last 301 bytes and close them,
// while the main thread writes one line per file, in the folder's order, to
// standard output and to LOGPATH. A failure prints one line to stderr and
// ends with status 2.

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "parallel_baseline_check: %s\n", message.c_str());
  std::exit(2);
}

bool IsStateFileName(const char* name) {
  size_t length = std::strlen(name);
  return length >= 4 && strcasecmp(name + length - 4, ".dat") == 0;
}

enum : unsigned char { kPending, kSignature, kNoSignature, kFailed };

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) Fail("usage: parallel_baseline_check HOSTDIR LOGPATH [THREADS]");
  std::string folder = argv[1];
  int thread_count = argc == 4 ? std::atoi(argv[3]) : 16;
  if (thread_count < 1) Fail("THREADS must be at least 1");
  FILE* log = std::fopen(argv[2], "wb");
  if (!log) Fail(std::string("cannot create ") + argv[2] + ": " + std::strerror(errno));
  DIR* listing = opendir(folder.c_str());
  if (!listing) Fail("cannot list " + folder + ": " + std::strerror(errno));
  int folder_fd = dirfd(listing);
  std::vector<std::string> names;
  while (dirent* entry = readdir(listing))
    if (IsStateFileName(entry->d_name)) names.emplace_back(entry->d_name);

  std::unique_ptr<std::atomic<unsigned char>[]> results(
      new std::atomic<unsigned char>[names.size()]);
  for (size_t i = 0; i < names.size(); ++i) results[i].store(kPending);
  std::atomic<size_t> next{0};
  auto work = [&] {
    char tail[301];
    for (size_t i; (i = next.fetch_add(1)) < names.size();) {
      unsigned char result = kFailed;
      int fd = openat(folder_fd, names[i].c_str(), O_RDONLY | O_CLOEXEC);
      struct stat info {};
      if (fd >= 0 && fstat(fd, &info) == 0) {
        off_t wanted = info.st_size < off_t(sizeof tail) ? info.st_size : off_t(sizeof tail);
        ssize_t got = pread(fd, tail, size_t(wanted), info.st_size - wanted);
        if (got == wanted)
          result =
              got >= 10 && std::memcmp(tail + got - 10, "KAZA", 4) == 0 ? kSignature : kNoSignature;
      }
      if (fd >= 0) close(fd);
      results[i].store(result);
      results[i].notify_one();
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < thread_count; ++t) threads.emplace_back(work);

  for (size_t i = 0; i < names.size(); ++i) {
    results[i].wait(kPending);
    unsigned char result = results[i].load();
    if (result == kFailed) Fail("cannot read " + names[i]);
    const char* verdict = result == kSignature ? "KAZA:   " : "NOFILE: ";
    std::fprintf(stdout, "%s%s\r\n", verdict, names[i].c_str());
    std::fprintf(log, "%s%s\r\n", verdict, names[i].c_str());
  }
  for (std::thread& thread : threads) thread.join();
  closedir(listing);
  if (std::fflush(stdout) != 0 || std::fclose(log) != 0) Fail("cannot write the output");
  return 0;
}
