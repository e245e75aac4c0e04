// The drive folders of the DOS world, held open from its start. A host path
// below one of them is reached from that folder's handle, and nothing
// reached so lies outside it: a link that stays inside is followed, one
// that leads out of it is not, as if nothing were there but a link
// (kIsLink). A path below several roots belongs to the innermost. Paths
// below no root are reached as the host reaches them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace host {

// Holds each of `roots`, host paths with every link resolved, in place of
// what was held; one that cannot be opened holds nothing below it.
void HoldHostRoots(const std::vector<std::string>& roots);
void AddHostRoot(const std::string& root);
void ReleaseHostRoots();

// Where `path` leads on the host, when it lies below a root and a link on
// its way leads out of that root; nothing when it stays inside, lies below
// no root or leads nowhere.
std::optional<std::string> HostPathLeavingRoot(const std::string& path);

}  // namespace host
