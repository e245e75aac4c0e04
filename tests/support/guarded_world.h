// A TempWorld in a folder of its own, beside sentinel folders named like the
// places a hostile path tries to reach (TMP, ETC), so that a test can tell
// whether anything outside the drives' folders was touched.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/host_snapshot.h"
#include "support/temp_world.h"

class GuardedWorld {
 public:
  GuardedWorld();
  ~GuardedWorld();
  GuardedWorld(const GuardedWorld&) = delete;
  GuardedWorld& operator=(const GuardedWorld&) = delete;

  TempWorld& world() { return *world_; }
  // The folder that holds the world and the sentinels.
  const std::string& parent() const { return parent_; }

  // What changed outside the drive folders since the world was made (or
  // since the last Settle): each change, one line each. New drive links in
  // the prefix are fine as long as they lead into a drive.
  std::vector<std::string> ChangesOutsideDrives() const;
  // Takes the present state as the one to compare with.
  void Settle();

 private:
  HostSnapshot Take() const;

  std::string parent_;
  std::unique_ptr<TempWorld> world_;
  HostSnapshot before_;
};
