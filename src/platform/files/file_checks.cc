#include "platform/files/file_checks.h"

#include <array>
#include <string_view>

#include "platform/run_end/run_time_error.h"

namespace files {

namespace {

// DOS refuses these characters in a file name; a colon only follows a drive.
constexpr std::array<bool, 256> kRefusedInName = [] {
  std::array<bool, 256> refused{};
  for (int c = 0; c < 32; ++c) refused[c] = true;
  for (char c : std::string_view("\"+,;<=>[]|")) refused[static_cast<unsigned char>(c)] = true;
  return refused;
}();

}  // namespace

void RequireValidName(const common::Text& name) {
  if (name.empty()) run_end::RaiseRunTimeError(run_end::RunTimeErrorNumber::kBadFileName);
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char c = name[i];
    if (kRefusedInName[c] || (c == ':' && i != 1))
      run_end::RaiseRunTimeError(run_end::RunTimeErrorNumber::kBadFileName);
  }
}

void RequireCreatableName(const common::Text& name) {
  if (name.find_first_of("*?") != common::Text::npos)
    run_end::RaiseRunTimeError(run_end::RunTimeErrorNumber::kBadFileName);
}

bool IsValidName(const common::Text& name) {
  // A blank or dot at the end would be trimmed off the name.
  if (name.empty() || name.find_first_of("*?:\\") != common::Text::npos || name.back() == ' ' ||
      name.back() == '.')
    return false;
  for (unsigned char c : name)
    if (kRefusedInName[c]) return false;
  return true;
}

}  // namespace files
