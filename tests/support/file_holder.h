// Another process that holds a file, so that a run's deletion of it is
// refused, until the holder goes.
#pragma once

#include <sys/types.h>

#include <string>

enum class Hold { kOpenForReading, kOpenForWriting, kFlock, kPosixLock, kOfdLock };

class Holder {
 public:
  explicit Holder(const std::string& path, Hold hold = Hold::kOpenForReading);
  ~Holder();
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  // Whether the holder has the file as asked.
  bool held() const { return held_; }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};
