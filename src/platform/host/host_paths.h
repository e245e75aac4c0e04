// Host paths put '/' between names on both hosts ("/srv/e/KAZAA",
// "C:/KAZAA"); a root keeps its slash ("/", "C:/").
#pragma once

#include <string>
#include <string_view>

namespace host {

// A host path taken apart before its last name. Without a slash `folder`
// is empty.
struct HostPathParts {
  std::string_view folder;
  std::string_view name;
};
HostPathParts SplitHostPath(std::string_view path);

// `name` in `folder`, the way back of SplitHostPath: an empty folder gives
// `name` alone, a root no second slash. A folder moved in is extended in
// place.
std::string JoinHostPath(std::string folder, std::string_view name);

}  // namespace host
