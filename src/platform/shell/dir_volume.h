// What "dir" says of a drive's volume: its label and its serial number.
#pragma once

#include "common/text.h"

namespace shell {

// " Datenträger in Laufwerk X: ist LABEL", or "... hat keine Bezeichnung".
common::Text VolumeLine(int drive);
// "1A2B-3C4D".
common::Text SerialNumber(int drive);

}  // namespace shell
