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
  // the prefix are fine as long as they lead into a drive, and a drive link
  // made anew with the same target is the same link.
  std::vector<std::string> ChangesOutsideDrives() const;
  // The same since `state`, taken before with State().
  std::vector<std::string> ChangesOutsideDrives(const HostSnapshot& state) const;
  // The same, for a caller whose own watch saw the link folder unchanged
  // since it stood as in `state`: where the guard's watch saw nothing
  // either, no folder is read at all.
  std::vector<std::string> ChangesOutsideDrivesButLinks(const HostSnapshot& state) const;
  // Takes the present state as the one to compare with.
  void Settle();
  // The present state outside the drive folders.
  HostSnapshot State() const;

 private:
  std::vector<std::string> Changes(const HostSnapshot& before, HostSnapshot after) const;
  void Watch(const HostSnapshot& state) const;
  bool Quiet() const;

  std::string parent_;
  std::unique_ptr<TempWorld> world_;
  HostSnapshot before_;
  // An inotify on the folders outside the drives, and what they held when
  // last read.
  mutable int watch_ = -1;
  mutable int world_watch_ = -1;
  mutable HostSnapshot last_walk_;
};
