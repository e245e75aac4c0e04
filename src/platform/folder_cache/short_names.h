// The 8.3 aliases of long file names, made the way long-file-name systems
// make them, so that a DOS program can name every folder entry in eight
// characters and an extension of three.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// Aliases for `long_names` (CP850, given in the order of the long names):
// unique among themselves and against the aliases `taken` already, which
// stay as they are. Names that are valid 8.3 names keep them where they are
// free; the others are numbered from 1 per stem.
std::vector<std::string> MakeShortNames(const std::vector<std::string_view>& long_names,
                                        const std::vector<std::string_view>& taken);
