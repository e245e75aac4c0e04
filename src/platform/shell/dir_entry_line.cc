/*
 * Lays out one "dir" entry as a line of fixed columns. The 8.3 name is split at its dot and
 * padded, then come the ready-made size field, the date and time, and the long name. The size
 * field is built separately, for a file or a folder, and must already have its full width, because
 * the line builder copies it unpadded.
 */
#include "platform/shell/dir_entry_line.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/shell/dir_columns.h"
#include "platform/shell/dir_numbers.h"
#include "platform/shell/shell_texts.h"

namespace shell {

namespace {

// Two digits as "%02d" writes them, at `at`; gives the count written.
size_t PutTwoDigits(char* at, int value) {
  if (value >= 0 && value < 100) {
    at[0] = char('0' + value / 10);
    at[1] = char('0' + value % 10);
    return 2;
  }
  // Reached for negative values, such as the year 1899: (1899 - 1900) % 100 is -1.
  char digits[16];
  int count = std::snprintf(digits, sizeof digits, "%02d", value);
  std::memcpy(at, digits, size_t(count));
  return size_t(count);
}

// The columns of the date and time, "DD.MM.YY  HH:MM ", into `at`, which
// has room for 64 bytes; gives the count written.
constexpr std::string_view kStampForm = "DD.MM.YY  HH:MM ";
static_assert(kStampForm.size() == dir_columns::kLongNameColumn - dir_columns::kDateColumn);
size_t PutStamp(char* at, const host::HostLocalTime& local) {
  size_t size = PutTwoDigits(at, local.day % 100);
  at[size++] = '.';
  size += PutTwoDigits(at + size, local.month % 100);
  at[size++] = '.';
  // 2005 gives 105 % 100, written "05".
  size += PutTwoDigits(at + size, (local.year - 1900) % 100);
  at[size++] = ' ';
  at[size++] = ' ';
  size += PutTwoDigits(at + size, local.hour % 100);
  at[size++] = ':';
  size += PutTwoDigits(at + size, local.minute % 100);
  at[size++] = ' ';
  return size;
}

// `text` at `at`, padded with blanks to `width`; gives the end.
char* PutPadded(char* at, std::string_view text, size_t width) {
  // An empty view may hold a null pointer, as the extension of a name without a dot does, and
  // memcpy must not get one even for no bytes.
  if (!text.empty()) std::memcpy(at, text.data(), text.size());
  at += text.size();
  if (text.size() < width) {
    std::memset(at, ' ', width - text.size());
    at += width - text.size();
  }
  return at;
}

}  // namespace

void BuildEntryLine(common::Text& line, std::string_view short_name, std::string_view size,
                    const host::HostLocalTime& local, std::string_view long_name) {
  // "." and ".." are names in full, not a dot with an extension.
  size_t dot =
      short_name == "." || short_name == ".." ? std::string_view::npos : short_name.find('.');
  std::string_view name = short_name.substr(0, dot);
  std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : short_name.substr(dot + 1);
  char stamp[64];
  const size_t stamp_size = PutStamp(stamp, local);
  // This sum must match what is written below byte for byte. A name over its width is not cut but
  // moves the rest to the right. Normally 8 + 1 + 3 + 14 + 2 + 16 = 44, so the long name starts at
  // column 45.
  line.resize(std::max(name.size(), dir_columns::kNameWidth) + 1 +
              std::max(extension.size(), dir_columns::kExtensionWidth) + size.size() + 2 +
              stamp_size + long_name.size());
  char* at = PutPadded(line.data(), name, dir_columns::kNameWidth);
  *at++ = ' ';
  at = PutPadded(at, extension, dir_columns::kExtensionWidth);
  at = PutPadded(at, size, 0);
  at = PutPadded(at, "  ", 0);
  at = PutPadded(at, std::string_view(stamp, stamp_size), 0);
  PutPadded(at, long_name, 0);
}

common::Text EntryLine(std::string_view short_name, std::string_view size, int64_t changed,
                       std::string_view long_name) {
  LocalTimes times;
  common::Text line;
  BuildEntryLine(line, short_name, size, times.Of(changed), long_name);
  return line;
}

void BuildFileField(common::Text& field, int64_t size) {
  constexpr size_t kWidth = dir_columns::kSizeWidth;
  char number[kGroupedRoom];
  size_t count = PutGrouped(number, size);
  // Without the dots when they would leave no blank before the number.
  if (count >= kWidth)
    count = size_t(std::to_chars(number, number + sizeof number, size).ptr - number);
  // Fourteen digits still fit; from 100,000,000,000,000 on there are fifteen, and asterisks keep
  // the later columns in place.
  if (count > kWidth) {
    field.assign(kWidth, '*');
    return;
  }
  field.assign(kWidth - count, ' ');
  field.append(number, count);
}

common::Text FolderField() {
  common::Text field = "   ";
  // Three blanks, the mark and six blanks must add up to 14, which leaves five columns for the
  // mark.
  field.append(text::kFolderMark).append(6, ' ');
  return field;
}

}  // namespace shell
