// The columns of a "dir" entry line, counted from 1 as Mid counts them, and
// the lines the check takes as its files'. The line is written by these
// (dir_entry_line), read by them (the listing reader), and the files read
// ahead for the check are picked by them (dir_read_ahead): if the writer
// and a reader went apart, the reading ahead would stop at the first file
// out of order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "platform/shell/shell_texts.h"

namespace shell {

namespace dir_columns {

// 1-8 the name, 10-12 the extension, 13-26 the size or the folder mark,
// 29-36 the date, 39-43 the time, from 45 the long name.
inline constexpr size_t kNameWidth = 8;
inline constexpr size_t kExtensionColumn = kNameWidth + 2;
inline constexpr size_t kExtensionWidth = 3;
inline constexpr size_t kSizeColumn = kExtensionColumn + kExtensionWidth;
inline constexpr size_t kSizeWidth = 14;
inline constexpr size_t kDateColumn = kSizeColumn + kSizeWidth + 2;
inline constexpr size_t kTimeColumn = kDateColumn + 10;
inline constexpr size_t kLongNameColumn = kTimeColumn + 6;
static_assert(kLongNameColumn == 45);

// The line from `column` on; empty past its end.
constexpr std::string_view FromColumn(std::string_view line, size_t column) {
  return line.substr(std::min(column - 1, line.size()));
}

// The name's columns without their trailing blanks.
constexpr std::string_view NameOf(std::string_view line) {
  std::string_view name = line.substr(0, kNameWidth);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

constexpr std::string_view ExtensionOf(std::string_view line) {
  return FromColumn(line, kExtensionColumn).substr(0, kExtensionWidth);
}

constexpr std::string_view LongNameOf(std::string_view line) {
  return FromColumn(line, kLongNameColumn);
}

}  // namespace dir_columns

// The check lists the scan folder's ".DAT" files and takes a line as one's
// when "DAT" stands in the extension's columns and no folder mark anywhere.
inline constexpr std::string_view kCheckedExtension = "DAT";
constexpr bool IsCheckedFileLine(std::string_view line) {
  return line.find(text::kFolderMark) == std::string_view::npos &&
         dir_columns::ExtensionOf(line) == kCheckedExtension;
}

// Who goes through what a "dir" lists. The check opens the files of the
// lines IsCheckedFileLine takes, one after another, so they are read ahead
// while the listing is made.
enum class ListingReader { kAnyone, kTheCheck };

}  // namespace shell
