#include "common/windows1252.h"

#include <array>

#include "common/cp850.h"

namespace common::windows1252 {

namespace {

// 0x80 to 0x9F; the rest of the code page is Latin-1, byte for code point.
constexpr std::array<char32_t, 32> kDifferingRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

std::string ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (unsigned char c : bytes)
    cp850::AppendUtf8(out, c >= 0x80 && c < 0xA0 ? kDifferingRange[c - 0x80] : char32_t(c));
  return out;
}

}  // namespace common::windows1252
