// A "dir" entry line: its columns (dir_columns.h) filled from an entry.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/text.h"
#include "platform/host/host_clock.h"

namespace shell {

// The local time of a stamp; files written together share their second,
// so the last one is kept.
struct LocalTimes {
  bool known = false;
  int64_t time = 0;
  host::HostLocalTime local{};

  const host::HostLocalTime& Of(int64_t changed) {
    if (!known || changed != time) {
      local = host::HostLocalTimeOf(changed);
      time = changed;
      known = true;
    }
    return local;
  }
};

// The line of the entry with the 8.3 name `short_name`, in `line`, which is
// reused: a listing of many files makes its lines without allocating.
// `size` fills the size's columns: a file's field or the folder field.
void BuildEntryLine(common::Text& line, std::string_view short_name, std::string_view size,
                    const host::HostLocalTime& local, std::string_view long_name);
// The same as a new line, from a stamp.
common::Text EntryLine(std::string_view short_name, std::string_view size, int64_t changed,
                       std::string_view long_name);

// A file's size as it stands in the size's columns, written into `field`,
// which is reused: right-aligned, grouped while a blank is left before it,
// without the dots from 10,000,000,000 on, and as asterisks when even the
// digits do not fit.
void BuildFileField(common::Text& field, int64_t size);
// A folder's: the folder mark in the size's columns.
common::Text FolderField();

}  // namespace shell
