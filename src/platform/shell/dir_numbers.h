// Numbers as "dir" writes them: in groups of three digits, a "." between.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/text.h"

namespace shell {

// The most a grouped number takes: 19 digits, a sign and 6 dots.
inline constexpr size_t kGroupedRoom = 26;

// `number` grouped, at `at`, which has room for kGroupedRoom bytes; gives
// the count written.
size_t PutGrouped(char* at, int64_t number);
common::Text Grouped(int64_t number);

}  // namespace shell
