// The program's version, shown in the banner and in the log header.
#pragma once

#include <string_view>

namespace common {

inline constexpr std::string_view kVersionText = "1.03";

}  // namespace common
