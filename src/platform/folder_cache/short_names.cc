#include "platform/folder_cache/short_names.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "common/text.h"
#include "platform/folder_cache/name_index.h"

namespace folder_cache {

namespace {

// Texts of up to 15 bytes, each with a number: every alias and every stem
// key fits, and a folder of 100,000 names costs no allocation per name.
// Longer texts are never asked for.
struct TextTable {
  struct Text15 {
    uint8_t size = 0;
    char bytes[15];
    uint32_t value = 0;
  };
  std::vector<Text15> texts;
  NameIndex index;

  explicit TextTable(size_t expected) {
    texts.reserve(expected);
    index.Reset(expected);
  }

  static bool Fits(std::string_view text) { return !text.empty() && text.size() <= 15; }

  // The entry of `text`, made for it when there was none. False in `added`
  // when it was there already. It stays valid until the next one is made.
  Text15& Take(std::string_view text, bool* added = nullptr) {
    uint64_t hash = HashBytes(text);
    for (NameIndex::Probe probe = index.Find(hash); !probe.Done(); probe.Next()) {
      Text15& known = texts[probe.Number()];
      if (known.size == text.size() && std::memcmp(known.bytes, text.data(), text.size()) == 0) {
        if (added) *added = false;
        return known;
      }
    }
    if (added) *added = true;
    index.Add(hash, uint32_t(texts.size()));
    Text15& made = texts.emplace_back();
    made.size = uint8_t(text.size());
    std::memcpy(made.bytes, text.data(), text.size());
    return made;
  }

  bool Insert(std::string_view text) {
    bool added = false;
    Take(text, &added);
    return added;
  }
};

// Characters an 8.3 name may hold besides letters and digits; bytes from
// 128 up are the code page's letters. A table, as every character of every
// name of a folder is looked at.
struct ShortNameChars {
  bool allowed[256] = {};
  constexpr ShortNameChars() {
    for (int c = 128; c < 256; ++c) allowed[c] = true;
    for (int c = 'A'; c <= 'Z'; ++c) allowed[c] = allowed[c - 'A' + 'a'] = true;
    for (int c = '0'; c <= '9'; ++c) allowed[c] = true;
    for (char c : std::string_view("!#$%&'()-@^_`{}~"))
      allowed[static_cast<unsigned char>(c)] = true;
  }
};
constexpr ShortNameChars kShortNameChars;

bool IsShortNameChar(char c) {
  return kShortNameChars.allowed[static_cast<unsigned char>(c)];
}

// One character of a long name in an alias: "_" for all an 8.3 name cannot
// hold ("[ ] ; , + =", the "?" of characters the code page lacks, ...).
char ShortNameChar(char c) {
  return IsShortNameChar(c) ? common::UpperChar(c) : '_';
}

// Up to 15 bytes in place: every alias, stem part and stem key fits.
struct Piece {
  uint8_t size = 0;
  char bytes[15];
  std::string_view view() const { return {bytes, size}; }
  void Add(char c) { bytes[size++] = c; }
  void Add(std::string_view text) {
    std::memcpy(bytes + size, text.data(), text.size());
    size = uint8_t(size + text.size());
  }
};

// The cleaned characters of `part`, blanks and dots dropped, at most `limit`
// (6 at the most), into `out`.
void CleanPart(std::string_view part, size_t limit, Piece& out) {
  out.size = 0;
  for (char c : part) {
    if (out.size == limit) break;
    if (c == ' ' || c == '.') continue;
    out.Add(ShortNameChar(c));
  }
}

// The alias a valid 8.3 name keeps, into `alias`; false for any other name.
bool PutOwnShortName(std::string_view long_name, Piece& alias) {
  // "NAME.EXT" at the most; most long names are told apart by their size.
  if (long_name.empty() || long_name.size() > 12) return false;
  size_t dot = long_name.find('.');
  size_t base = dot == std::string_view::npos ? long_name.size() : dot;
  size_t extension = dot == std::string_view::npos ? 0 : long_name.size() - dot - 1;
  if (base == 0 || base > 8 || extension > 3) return false;
  if (dot != std::string_view::npos && extension == 0) return false;
  alias.size = 0;
  for (size_t i = 0; i < long_name.size(); ++i) {
    if (i != dot && !IsShortNameChar(long_name[i])) return false;
    alias.Add(common::UpperChar(long_name[i]));
  }
  return true;
}

struct Stem {
  Piece base;
  Piece extension;
};

void FillShortNameStem(std::string_view long_name, Stem& stem) {
  // Leading dots do not start an extension.
  size_t first = long_name.find_first_not_of('.');
  long_name = first == std::string_view::npos ? std::string_view() : long_name.substr(first);
  size_t last_dot = long_name.rfind('.');
  if (last_dot == std::string_view::npos) {
    CleanPart(long_name, 6, stem.base);
    stem.extension.size = 0;
  } else {
    CleanPart(long_name.substr(0, last_dot), 6, stem.base);
    CleanPart(long_name.substr(last_dot + 1), 3, stem.extension);
  }
}

// At most 6 base and 3 extension bytes, and 10 digits: 15 bytes.
void PutNumberedShortName(std::string_view base, std::string_view extension, uint32_t number,
                          Piece& alias) {
  char digits[10];
  const size_t count = size_t(std::to_chars(digits, digits + sizeof digits, number).ptr - digits);
  const size_t room = count < 7 ? 7 - count : 0;
  alias.size = 0;
  alias.Add(base.substr(0, room));
  alias.Add('~');
  alias.Add({digits, count});
  if (!extension.empty()) {
    alias.Add('.');
    alias.Add(extension);
  }
}

}  // namespace

ShortName::ShortName(std::string_view text) {
  size_ = uint8_t(std::min(text.size(), sizeof bytes_));
  std::memcpy(bytes_, text.data(), size_);
}

std::string OwnShortName(std::string_view long_name) {
  Piece alias;
  return PutOwnShortName(long_name, alias) ? std::string(alias.view()) : std::string();
}

ShortNameStem MakeShortNameStem(std::string_view long_name) {
  Stem stem;
  FillShortNameStem(long_name, stem);
  return {std::string(stem.base.view()), std::string(stem.extension.view())};
}

std::string NumberedShortName(const ShortNameStem& stem, uint32_t number) {
  Piece alias;
  PutNumberedShortName(std::string_view(stem.base).substr(0, 6),
                       std::string_view(stem.extension).substr(0, 3), number, alias);
  return std::string(alias.view());
}

std::vector<ShortName> MakeShortNames(const std::vector<std::string_view>& long_names,
                                      const std::vector<std::string_view>& taken) {
  std::vector<ShortName> aliases(long_names.size());
  // Every alias made has 1 to 15 bytes: other taken texts can meet none.
  TextTable used(taken.size() + long_names.size());
  for (std::string_view text : taken)
    if (TextTable::Fits(text)) used.Insert(text);
  // Valid 8.3 names first, so that no numbered alias takes one away.
  Piece alias;
  for (size_t i = 0; i < long_names.size(); ++i)
    if (PutOwnShortName(long_names[i], alias) && used.Insert(alias.view()))
      aliases[i] = ShortName(alias.view());
  // Where each stem's numbering goes on, so that many names with one stem
  // cost no search from 1 each.
  TextTable next_number(long_names.size());
  Stem stem;
  Piece key;
  for (size_t i = 0; i < long_names.size(); ++i) {
    if (!aliases[i].empty()) continue;
    FillShortNameStem(long_names[i], stem);
    key.size = 0;
    key.Add(stem.base.view());
    key.Add('.');
    key.Add(stem.extension.view());
    uint32_t& number = next_number.Take(key.view()).value;
    do PutNumberedShortName(stem.base.view(), stem.extension.view(), ++number, alias);
    while (!used.Insert(alias.view()));
    aliases[i] = ShortName(alias.view());
  }
  return aliases;
}

}  // namespace folder_cache
