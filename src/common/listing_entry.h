// One file line of the scan folder's listing.
#pragma once

#include "common/text.h"

namespace common {

struct ListingEntry {
  Text ShortName;  // columns 1 to 8 without trailing blanks, plus ".DAT"
  Text LongName;   // from column 45 to the end of the line
};

}  // namespace common
