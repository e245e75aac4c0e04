// The texts of the verdict lines, as the program has always worded them. A
// wording is corrected here and nowhere else.
#pragma once

#include <string_view>

namespace statefile::text {

// Each line starts with its verdict's label, padded to eight columns.
inline constexpr std::string_view kOk = "OK:     ";
inline constexpr std::string_view kDefective = "DEFEKT: ";
inline constexpr std::string_view kOtherPath = "PFAD:   ";
inline constexpr std::string_view kNoFile = "NOFILE: ";
// Between the file's name and the stored file; a foreign prefix stands in
// kPrefixOpen and kPrefixClose instead.
inline constexpr std::string_view kBefore = " - ";
inline constexpr std::string_view kPrefixOpen = " (";
inline constexpr std::string_view kPrefixClose = ") - ";

}  // namespace statefile::text
