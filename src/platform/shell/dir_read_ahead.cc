#include "platform/shell/dir_read_ahead.h"

#include <string_view>

#include "platform/read_ahead/read_ahead.h"
#include "platform/shell/dir_entry_line.h"

namespace shell {

namespace {

// The files whose lines the check will take: each line made as the
// listing makes a file's and read as the check reads it. `taken` says
// which of the entries they are.
std::vector<std::string_view> FilesTheCheckTakes(const folder_cache::FolderListing& entries,
                                                 const std::vector<bool>& matching,
                                                 std::vector<bool>& taken) {
  std::vector<std::string_view> files;
  files.reserve(entries.size());
  taken.assign(entries.size(), false);
  // Neither the size nor the time decides; the columns before them and the
  // long name do.
  common::Text size_field;
  BuildFileField(size_field, 0);
  const host::HostLocalTime any_time{};
  common::Text line;
  for (size_t i = 0; i < entries.size(); ++i) {
    const folder_cache::FolderEntry entry = entries[i];
    if (!matching[i] || entry.is_folder) continue;
    BuildEntryLine(line, entry.short_name, size_field, any_time, entry.long_name);
    if (!IsCheckedFileLine(line)) continue;
    files.push_back(entry.host_name);
    taken[i] = true;
  }
  return files;
}

}  // namespace

ListingReadAhead::ListingReadAhead(ListingReader reader, const std::string& host,
                                   const folder_cache::FolderListing& entries,
                                   const std::vector<bool>& matching, host::HostFolder held) {
  if (reader != ListingReader::kTheCheck || held == host::HostFolder::kNone ||
      read_ahead::ReadAheadTurnedOff())
    return;
  read_ahead::ReadAheadFiles(host, FilesTheCheckTakes(entries, matching, taken_), held);
}

const read_ahead::ReadAheadLook* ListingReadAhead::StatusOf(size_t i) {
  if (i >= taken_.size() || !taken_[i]) return nullptr;
  return read_ahead::ReadAheadStatusOf(next_++, &looked_) ? &looked_ : nullptr;
}

}  // namespace shell
