/*
 * Writes the digits from the left, with a "." wherever the digits still to come are a multiple of
 * three: 1234 gets its dot before the 2.
 */
#include "platform/shell/dir_numbers.h"

#include <charconv>

namespace shell {

size_t PutGrouped(char* at, int64_t number) {
  char digits[24];
  const size_t count = size_t(std::to_chars(digits, digits + sizeof digits, number).ptr - digits);
  size_t size = 0;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0 && (count - i) % 3 == 0) at[size++] = '.';
    at[size++] = digits[i];
  }
  return size;
}

common::Text Grouped(int64_t number) {
  char grouped[kGroupedRoom];
  return common::Text(grouped, PutGrouped(grouped, number));
}

}  // namespace shell
