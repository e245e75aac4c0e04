// Small helpers the unit tests share.
#pragma once

#include <stdlib.h>

#include <string>

#include "platform/run_end.h"

// The run-time error number `action` raised, or 0.
template <typename Action>
int ErrorOf(Action action) {
  try {
    action();
  } catch (const RunTimeError& error) {
    return error.number;
  }
  return 0;
}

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
