#include "platform/folder_cache/short_names.h"

#include <cstring>

#include "common/text.h"
#include "platform/folder_cache/name_index.h"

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
// 128 up are the code page's letters.
bool IsShortNameChar(unsigned char c) {
  if (c >= 128) return true;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(char(c)) != std::string_view::npos;
}

// One character of a long name in an alias: "_" for all an 8.3 name cannot
// hold ("[ ] ; , + =", the "?" of characters the code page lacks, ...).
char ShortNameChar(char c) {
  return IsShortNameChar(c) ? UpperChar(c) : '_';
}

// The cleaned characters of `part`, blanks and dots dropped, at most `limit`.
std::string CleanPart(std::string_view part, size_t limit) {
  std::string out;
  for (char c : part) {
    if (out.size() == limit) break;
    if (c == ' ' || c == '.') continue;
    out += ShortNameChar(c);
  }
  return out;
}

}  // namespace

std::string OwnShortName(std::string_view long_name) {
  size_t dot = long_name.find('.');
  std::string_view base = long_name.substr(0, dot);
  std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : long_name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || extension.size() > 3) return {};
  if (dot != std::string_view::npos && extension.empty()) return {};
  for (char c : base)
    if (!IsShortNameChar(c)) return {};
  for (char c : extension)
    if (!IsShortNameChar(c)) return {};
  return UpperCase(long_name);
}

ShortNameStem MakeShortNameStem(std::string_view long_name) {
  // Leading dots do not start an extension.
  size_t first = long_name.find_first_not_of('.');
  long_name = first == std::string_view::npos ? std::string_view() : long_name.substr(first);
  size_t last_dot = long_name.rfind('.');
  ShortNameStem stem;
  if (last_dot == std::string_view::npos) {
    stem.base = CleanPart(long_name, 6);
  } else {
    stem.base = CleanPart(long_name.substr(0, last_dot), 6);
    stem.extension = CleanPart(long_name.substr(last_dot + 1), 3);
  }
  return stem;
}

std::string NumberedShortName(const ShortNameStem& stem, uint32_t number) {
  std::string digits = std::to_string(number);
  size_t room = digits.size() < 7 ? 7 - digits.size() : 0;
  std::string name = stem.base.substr(0, room) + "~" + digits;
  if (!stem.extension.empty()) name += "." + stem.extension;
  return name;
}

std::vector<std::string> MakeShortNames(const std::vector<std::string_view>& long_names,
                                        const std::vector<std::string_view>& taken) {
  std::vector<std::string> aliases(long_names.size());
  // Every alias made has 1 to 15 bytes: other taken texts can meet none.
  TextTable used(taken.size() + long_names.size());
  for (std::string_view text : taken)
    if (TextTable::Fits(text)) used.Insert(text);
  // Valid 8.3 names first, so that no numbered alias takes one away.
  for (size_t i = 0; i < long_names.size(); ++i) {
    std::string own = OwnShortName(long_names[i]);
    if (!own.empty() && used.Insert(own)) aliases[i] = std::move(own);
  }
  // Where each stem's numbering goes on, so that many names with one stem
  // cost no search from 1 each.
  TextTable next_number(long_names.size());
  std::string key;
  for (size_t i = 0; i < long_names.size(); ++i) {
    if (!aliases[i].empty()) continue;
    ShortNameStem stem = MakeShortNameStem(long_names[i]);
    key = stem.base;
    key += '.';
    key += stem.extension;
    uint32_t& number = next_number.Take(key).value;
    std::string alias;
    do alias = NumberedShortName(stem, ++number);
    while (!used.Insert(alias));
    aliases[i] = std::move(alias);
  }
  return aliases;
}
