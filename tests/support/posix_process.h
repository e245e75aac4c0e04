// What a test changes of its own POSIX process, given back when it ends.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>

// Restores an environment variable when the test ends.
class SavedVariable {
 public:
  explicit SavedVariable(const char* name) : name_(name), had_(getenv(name) != nullptr) {
    if (had_) value_ = getenv(name);
  }
  ~SavedVariable() {
    if (had_)
      setenv(name_, value_.c_str(), 1);
    else
      unsetenv(name_);
  }
  SavedVariable(const SavedVariable&) = delete;
  SavedVariable& operator=(const SavedVariable&) = delete;

 private:
  const char* name_;
  bool had_;
  std::string value_;
};

// While it lives the process has no free file handle: the limit is set to
// the lowest free one.
class NoFreeHandles {
 public:
  NoFreeHandles() {
    int next = open("/dev/null", O_RDONLY);
    if (next >= 0) close(next);
    getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit tight = saved_;
    tight.rlim_cur = rlim_t(next < 0 ? 0 : next);
    setrlimit(RLIMIT_NOFILE, &tight);
  }
  ~NoFreeHandles() { setrlimit(RLIMIT_NOFILE, &saved_); }
  NoFreeHandles(const NoFreeHandles&) = delete;
  NoFreeHandles& operator=(const NoFreeHandles&) = delete;

 private:
  rlimit saved_{};
};
