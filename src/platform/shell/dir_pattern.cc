/*
 * Matches a name against a "dir" pattern: MatchesPattern settles the DOS cases around the dot and
 * leaves the rest to Wildcard, which compares without regard to letter case and must use up the
 * whole name.
 */
#include "platform/shell/dir_pattern.h"

#include <algorithm>

#include "common/text.h"

namespace shell {

namespace {

// Plain wildcard matching: "*" any run of characters, "?" one character.
bool Wildcard(std::string_view pattern, std::string_view name) {
  // "*" and a plain tail, as in "*.dat": the end of the name decides.
  if (!pattern.empty() && pattern[0] == '*' &&
      std::none_of(pattern.begin() + 1, pattern.end(),
                   [](char c) { return c == '*' || c == '?'; })) {
    std::string_view tail = pattern.substr(1);
    if (name.size() < tail.size()) return false;
    // Leaves the end of the name, as long as the tail, for the comparison.
    name.remove_prefix(name.size() - tail.size());
    for (size_t i = 0; i < tail.size(); ++i)
      if (common::UpperChar(tail[i]) != common::UpperChar(name[i])) return false;
    return true;
  }
  size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' || common::UpperChar(pattern[p]) == common::UpperChar(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      // On a mismatch the latest "*" takes one more character and matching resumes after it; for
      // "*a*b" and "xaxab" the second "*" grows to "xa" before "b" fits.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool MatchesPattern(std::string_view pattern, std::string_view name) {
  if (pattern.empty() || pattern == "*.*") return true;
  // A final dot demands a name without one. Patterns made of dots alone, such as "..", are matched
  // literally instead.
  if (pattern.size() > 1 && pattern.back() == '.' && pattern.find_first_not_of('.') != pattern.npos)
    return name.find('.') == std::string_view::npos &&
           Wildcard(pattern.substr(0, pattern.size() - 1), name);
  if (Wildcard(pattern, name)) return true;
  // "NAME.*" takes a name without an extension too.
  return pattern.ends_with(".*") && Wildcard(pattern.substr(0, pattern.size() - 2), name);
}

}  // namespace shell
