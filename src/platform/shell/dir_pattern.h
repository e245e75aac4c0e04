// The pattern a "dir" name ends in, as DOS matches it.
#pragma once

#include <string_view>

namespace shell {

// "*" and "?" as DOS matches them, a-z in any letter case; "*.*" matches
// every name and "*." the names without an extension.
bool MatchesPattern(std::string_view pattern, std::string_view name);

}  // namespace shell
