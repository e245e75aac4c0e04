// Code page 850, the program's own character set, and its meeting points with
// UTF-8: the host's file names, the command line, the terminal and the
// program's own literals, which are written in UTF-8 and stored as CP850.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace common {

namespace cp850 {

// Unicode code points of the bytes 0x80 to 0xFF.
inline constexpr std::array<char32_t, 128> kHighHalf = {
    0xc7,   0xfc,   0xe9,   0xe2,   0xe4,   0xe0,   0xe5,   0xe7,   0xea,   0xeb,   0xe8,   0xef,
    0xee,   0xec,   0xc4,   0xc5,   0xc9,   0xe6,   0xc6,   0xf4,   0xf6,   0xf2,   0xfb,   0xf9,
    0xff,   0xd6,   0xdc,   0xf8,   0xa3,   0xd8,   0xd7,   0x192,  0xe1,   0xed,   0xf3,   0xfa,
    0xf1,   0xd1,   0xaa,   0xba,   0xbf,   0xae,   0xac,   0xbd,   0xbc,   0xa1,   0xab,   0xbb,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0xc1,   0xc2,   0xc0,   0xa9,   0x2563, 0x2551, 0x2557,
    0x255d, 0xa2,   0xa5,   0x2510, 0x2514, 0x2534, 0x252c, 0x251c, 0x2500, 0x253c, 0xe3,   0xc3,
    0x255a, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256c, 0xa4,   0xf0,   0xd0,   0xca,   0xcb,
    0xc8,   0x131,  0xcd,   0xce,   0xcf,   0x2518, 0x250c, 0x2588, 0x2584, 0xa6,   0xcc,   0x2580,
    0xd3,   0xdf,   0xd4,   0xd2,   0xf5,   0xd5,   0xb5,   0xfe,   0xde,   0xda,   0xdb,   0xd9,
    0xfd,   0xdd,   0xaf,   0xb4,   0xad,   0xb1,   0x2017, 0xbe,   0xb6,   0xa7,   0xf7,   0xb8,
    0xb0,   0xa8,   0xb7,   0xb9,   0xb3,   0xb2,   0x25a0, 0xa0,
};

// The CP850 byte of a code point, or -1 when the code page lacks it.
constexpr int FromCodePoint(char32_t cp) {
  if (cp < 0x80) return int(cp);
  for (size_t i = 0; i < kHighHalf.size(); ++i)
    if (kHighHalf[i] == cp) return int(0x80 + i);
  return -1;
}

constexpr char32_t ToCodePoint(unsigned char byte) {
  return byte < 0x80 ? char32_t(byte) : kHighHalf[byte - 0x80];
}

// Decodes one UTF-8 sequence at `pos`, advancing it; malformed input yields
// U+FFFD and consumes one byte.
constexpr char32_t DecodeUtf8(std::string_view s, size_t& pos) {
  unsigned char b = static_cast<unsigned char>(s[pos]);
  if (b < 0x80) {
    ++pos;
    return b;
  }
  int extra = (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : 0;
  if (extra == 0 || pos + extra >= s.size()) {
    ++pos;
    return 0xFFFD;
  }
  char32_t cp = b & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    unsigned char c = static_cast<unsigned char>(s[pos + i]);
    if ((c & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  const char32_t minimum = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return 0xFFFD;
  }
  pos += extra + 1;
  return cp;
}

void AppendUtf8(std::string& out, char32_t cp);

// Host text (UTF-8) to CP850; a character the code page lacks becomes "?".
std::string FromUtf8(std::string_view utf8);
// CP850 to UTF-8, every byte as its character (control bytes unchanged).
std::string ToUtf8(std::string_view text);

// A literal written in UTF-8 and kept as CP850 bytes, converted at compile
// time: "gelöscht"_cp850 holds the byte 0x94 for the umlaut.
template <size_t N>
struct Utf8Literal {
  char bytes[N]{};
  constexpr Utf8Literal(const char (&s)[N]) {
    for (size_t i = 0; i < N; ++i) bytes[i] = s[i];
  }
};

template <size_t N>
struct Converted {
  char bytes[N]{};
  size_t size = 0;
};

template <size_t N>
constexpr Converted<N> ConvertLiteral(const Utf8Literal<N>& literal) {
  Converted<N> out;
  std::string_view s(literal.bytes, N - 1);
  size_t pos = 0;
  while (pos < s.size()) {
    int byte = FromCodePoint(DecodeUtf8(s, pos));
    if (byte < 0) throw "character missing from code page 850";
    out.bytes[out.size++] = static_cast<char>(byte);
  }
  return out;
}

template <Utf8Literal S>
inline constexpr auto kConverted = ConvertLiteral(S);

}  // namespace cp850

template <cp850::Utf8Literal S>
constexpr std::string_view operator""_cp850() {
  return std::string_view(cp850::kConverted<S>.bytes, cp850::kConverted<S>.size);
}

}  // namespace common
