// The 8.3 aliases of long file names, made the way long-file-name systems
// make them, so that a DOS program can name every folder entry in eight
// characters and an extension of three.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace folder_cache {

// The alias a name that already is a valid 8.3 name keeps: the name
// upper-cased (a-z only). Empty for any other name.
std::string OwnShortName(std::string_view long_name);

// What a numbered alias is made from: up to six base characters and up to
// three extension characters, cleaned of what 8.3 names cannot hold.
struct ShortNameStem {
  std::string base;
  std::string extension;
};
ShortNameStem MakeShortNameStem(std::string_view long_name);

// "BASE~N.EXT", with fewer base characters as the number grows so that the
// name part stays within eight.
std::string NumberedShortName(const ShortNameStem& stem, uint32_t number);

// An alias kept in place, as a folder of 100,000 names holds one each:
// "BASE~N.EXT" has at most 15 bytes whatever the number.
class ShortName {
 public:
  ShortName() = default;
  // The first 15 bytes of `text`.
  explicit ShortName(std::string_view text);
  std::string_view view() const { return {bytes_, size_}; }
  operator std::string_view() const { return view(); }
  bool empty() const { return size_ == 0; }

 private:
  uint8_t size_ = 0;
  char bytes_[15] = {};
};

// Aliases for `long_names` (CP850, given in the order of the long names):
// unique among themselves and against the aliases `taken` already, which
// stay as they are. Names that are valid 8.3 names keep them where they are
// free; the others are numbered from 1 per stem.
std::vector<ShortName> MakeShortNames(const std::vector<std::string_view>& long_names,
                                      const std::vector<std::string_view>& taken);

}  // namespace folder_cache
