#include "common/text.h"

#include <cstdint>
#include <cstring>

namespace common {

Text Mid(std::string_view text, size_t start, size_t count) {
  if (start < 1 || start > text.size()) return Text();
  return Text(text.substr(start - 1, count));
}

Text Left(std::string_view text, size_t count) {
  return Text(text.substr(0, count));
}

size_t InStr(std::string_view text, std::string_view what, size_t start) {
  if (start < 1) start = 1;
  if (start > text.size() + 1) return 0;
  size_t found = text.find(what, start - 1);
  return found == std::string_view::npos ? 0 : found + 1;
}

Text UpperCase(std::string_view text) {
  Text result(text);
  for (char& c : result) c = UpperChar(c);
  return result;
}

Text LowerCase(std::string_view text) {
  Text result(text);
  for (char& c : result)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return result;
}

bool HoldsRedirectionOrControl(std::string_view text) {
  for (unsigned char c : text)
    if (c < 32 || c == '<' || c == '>' || c == '|') return true;
  return false;
}

namespace {

bool IsControlByte(unsigned char c) {
  return c < 32 || c == 127;
}

}  // namespace

// Every verdict line is looked at, so eight bytes go
// at a time: a byte below 32, or one that equals 127, sets its high bit in
// the test word.
bool HoldsControlByte(std::string_view text) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kHighBits = 0x8080808080808080;
  auto word_holds = [&](size_t at) {
    uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    const uint64_t below_32 = (word - 32 * kOnes) & ~word;
    const uint64_t at_127 = word ^ (127 * kOnes);
    return ((below_32 | ((at_127 - kOnes) & ~at_127)) & kHighBits) != 0;
  };
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8)
    if (word_holds(i)) return true;
  // The last bytes as one word that ends with the text, read over again.
  if (text.size() >= 8) return i < text.size() && word_holds(text.size() - 8);
  for (; i < text.size(); ++i)
    if (IsControlByte(static_cast<unsigned char>(text[i]))) return true;
  return false;
}

void MaskControlBytes(Text& text, size_t from) {
  for (size_t i = from; i < text.size(); ++i)
    if (IsControlByte(static_cast<unsigned char>(text[i]))) text[i] = '?';
}

}  // namespace common
