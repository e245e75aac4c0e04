// What a stranger's symbolic link may point to, for the tests that check
// that nothing is ever written through one: a file, a folder or nothing,
// outside every drive and with a time long past that any write would move.
#pragma once

#include <ostream>
#include <string>

#include "support/temp_world.h"

enum class LinkTarget { kFile, kNothing, kFolder };

std::ostream& operator<<(std::ostream& out, LinkTarget target);

// Makes the target of `kind` beside the world's drives and gives its path.
std::string MakeLinkTarget(const TempWorld& world, LinkTarget kind);
// Expects the target as MakeLinkTarget left it: same bytes and time, an
// empty folder, or still nothing.
void ExpectLinkTargetUntouched(const std::string& path, LinkTarget kind);
