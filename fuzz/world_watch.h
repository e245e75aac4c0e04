// A fuzzer's world watched by inotify, so that a reset between inputs makes
// anew only what changed: the kernel names every entry made, changed or
// taken away in a watched folder, by the program and by the fuzzer alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class WorldWatch {
 public:
  WorldWatch();
  ~WorldWatch();
  WorldWatch(const WorldWatch&) = delete;
  WorldWatch& operator=(const WorldWatch&) = delete;

  // Watches the folder at `path`, whose changes then carry `number`; a
  // folder made anew is watched again.
  void Watch(const std::string& path, size_t number);

  struct Change {
    size_t folder;          // the number it was watched under
    std::string_view name;  // the entry that changed; empty: the folder itself
    uint32_t mask;          // what happened, in inotify's bits
  };
  // Hands every change since the last look to `seen`. False when the kernel
  // lost some (its queue ran over): then anything may have changed.
  bool Look(const std::function<void(const Change&)>& seen);

 private:
  int watch_ = -1;
  // inotify's watch descriptors and the numbers their folders carry.
  std::vector<std::pair<int, size_t>> folders_;
};
