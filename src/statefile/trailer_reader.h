// Reads the trailer of a Kazaa download-state file: a backward scan from the
// end for the path marker FF FF FF FF, the signature "KAZA" in the last ten
// bytes, and the stored path behind the marker.
#pragma once

#include <cstdint>

#include "common/run_state.h"
#include "common/text.h"

namespace statefile {

struct TrailerReading {
  int64_t WindowStart = 0;  // file position (from 1) of the window's first byte
  common::Text TailWindow;  // at most 301 bytes, to the end of the file
  bool SignaturePresent = false;
  int64_t MarkerPosition = 0;  // first marker inside the window, 0 for none
  common::Text StoredPath;
  int64_t PathPosition = 0;   // file position of the stored path
  common::Text StoredPrefix;  // the path's first bytes, as many as the scan folder has
  common::Text RelativeName;  // the stored path after the prefix
};

// Reads the open file's trailer into `reading`, every field set anew; its
// texts keep their room from one file to the next. Only the length of
// `scan_folder` is used.
void ReadTrailer(common::FileNumber file, const common::Text& scan_folder, TrailerReading& reading);

}  // namespace statefile
