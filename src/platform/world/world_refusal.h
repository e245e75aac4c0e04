// A DOS world that cannot start says why with the facts, and the
// application words them on the screen before the report of the error.
#pragma once

#include <string>

#include "platform/run_end/run_time_error.h"

namespace world {

struct WorldRefusal : run_end::RunTimeError {
  enum class Reason {
    kStartOffDrives,  // the start folder lies on no drive (76)
    kPrefixNoFolder,  // WINEPREFIX has no dosdevices folder (68)
    kPrefixNoDrives,  // its dosdevices folder holds no drive (68)
  };
  Reason reason;
  // The start folder or the prefix, as the host names it.
  std::string host_path;
  // kStartOffDrives: the letters that are drives, "CE"; maybe none.
  std::string drive_letters;
};

}  // namespace world
