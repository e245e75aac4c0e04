/*
 * Converts whole strings between UTF-8 and code page 850, one character at a time, using the
 * header's table lookups and decoder.
 */
#include "common/cp850.h"

namespace common::cp850 {

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

std::string FromUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t pos = 0;
  while (pos < utf8.size()) {
    // DecodeUtf8 moves pos on by at least one byte, so the loop ends; its U+FFFD for malformed
    // input has no CP850 byte and becomes a question mark too.
    int byte = FromCodePoint(DecodeUtf8(utf8, pos));
    out += byte < 0 ? '?' : char(byte);
  }
  return out;
}

std::string ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (unsigned char c : text) AppendUtf8(out, ToCodePoint(c));
  return out;
}

}  // namespace common::cp850
