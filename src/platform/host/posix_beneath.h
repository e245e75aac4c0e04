// Host paths below a held root (host_roots.h), opened from the root's
// handle on Linux: openat2 with RESOLVE_BENEATH, or a walk one name at a
// time where the kernel lacks it or an absolute link stays inside.
#pragma once

#include <string>
#include <string_view>

namespace host {

// Like open(path, flags); O_NOFOLLOW is kept for the last name. A path
// that leads out of its root fails with ELOOP. -1 with errno on a failure.
int OpenBeneath(const std::string& path, int flags);

// The folder that holds a path's last name, for the *at calls: opened from
// the root's handle, or AT_FDCWD with the whole path for a path below no
// root. False with errno when the folder cannot be reached.
struct BeneathParent {
  int folder = -1;
  std::string name;
  BeneathParent() = default;
  BeneathParent(const BeneathParent&) = delete;
  BeneathParent& operator=(const BeneathParent&) = delete;
  ~BeneathParent();
};
bool OpenParentBeneath(const std::string& path, BeneathParent* parent);
// The folder to give the *at calls with `parent.name`.
int ParentDescriptor(const BeneathParent& parent);

// Whether a held root holds `path`.
bool BelowHeldRoot(const std::string& path);

// Follows the link `name` in the held `folder` as OpenBeneath follows a
// path, from the root that holds the folder: the name's own folder may lie
// deep inside the drive, and a link from it may lead up and stay inside.
int OpenLinkBeneath(int folder, const char* name, int flags);

// The walk alone, from the root `root` (whose host path is `root_path`)
// along `relative`: what OpenBeneath does where openat2 cannot, for tests.
int WalkBeneath(int root, const std::string& root_path, std::string_view relative, int flags);

}  // namespace host
