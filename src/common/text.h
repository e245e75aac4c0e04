// Texts as the program handles them: byte strings in code page 850, with
// positions counted from 1 the way the run's descriptions count them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace common {

using Text = std::string;

// Up to `count` characters from position `start`; empty beyond the end.
Text Mid(std::string_view text, size_t start, size_t count = std::string_view::npos);
// The first `count` characters, or all when the text is shorter.
Text Left(std::string_view text, size_t count);
// Position of the first exact occurrence of `what` at or after `start`, or 0.
size_t InStr(std::string_view text, std::string_view what, size_t start = 1);
// Only a-z become A-Z (UpperCase) or A-Z become a-z (LowerCase); umlauts stay.
Text UpperCase(std::string_view text);
Text LowerCase(std::string_view text);
// Inline: name lookups and sorts upper-case every byte of every name.
inline char UpperChar(char c) {
  return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}
// True when the text holds "<", ">", "|" or a byte below 32: such a text
// never goes into a command line.
bool HoldsRedirectionOrControl(std::string_view text);
// True when the text holds a byte below 32 or the byte 127, which could end
// a line or steer a terminal or printer.
bool HoldsControlByte(std::string_view text);
// Each such byte of the text, from position `from` (counted from 0), made "?".
void MaskControlBytes(Text& text, size_t from = 0);

}  // namespace common
