// The files of a "dir" listing that the check goes through, read ahead for
// it (platform/read_ahead): those whose lines it will take, in their order.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/folder_cache/folder_cache.h"
#include "platform/host/host_files.h"
#include "platform/host/host_folders.h"
#include "platform/read_ahead/read_ahead.h"
#include "platform/shell/dir_columns.h"

namespace shell {

// The reading ahead for one listing, asked at each entry, in order.
class ListingReadAhead {
 public:
  // Starts it when `reader` is the check (unless DATWACHT_READ_AHEAD=0 turns
  // it off) and the folder `host` is held: for the entries of the folder
  // that match (`matching`) and whose lines the check takes.
  ListingReadAhead(ListingReader reader, const std::string& host,
                   const folder_cache::FolderListing& entries, const std::vector<bool>& matching,
                   host::HostFolder held);
  // What a read-ahead thread's status of entry `i` gave while the listing
  // was being made, when one has looked already; each entry is asked once,
  // in order.
  const read_ahead::ReadAheadLook* StatusOf(size_t i);

 private:
  std::vector<bool> taken_;  // which entries are read ahead
  size_t next_ = 0;          // the next of them to be asked
  read_ahead::ReadAheadLook looked_;
};

}  // namespace shell
