// What a host folder tree looks like at one moment, to show afterwards what
// a run changed: every entry's type, permissions, size, modification time
// and link target, and with contents also the bytes of every file.
#pragma once

#include <map>
#include <string>
#include <vector>

// Host path to the entry's state.
using HostSnapshot = std::map<std::string, std::string>;

// Every entry below `top`, links not followed. The entries below a path in
// `skip` are left out; the path itself is kept. Wine's own entries of a
// world (support/wine_mode.h) are left out whole.
HostSnapshot SnapshotTree(const std::string& top, const std::vector<std::string>& skip = {},
                          bool with_contents = false);

// One line per difference: "created PATH", "removed PATH", "changed PATH".
std::vector<std::string> SnapshotChanges(const HostSnapshot& before, const HostSnapshot& after);
