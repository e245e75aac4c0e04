// What the run shows after the check: the path list and the summary of the
// verdict counts.
#pragma once

#include <cstdint>

#include "common/run_state.h"

namespace report {

// A count as printed: a sign position (blank), the digits, one blank.
common::Text NumberField(int64_t number);

// On screen: an empty line, "Pfade:", entries 1 to PathCount.
void ShowPathList(const common::PathList& paths);

// Seven lines on screen, then nine in the log.
void ReportSummary(const common::VerdictCounts& counts, common::FileNumber log);

}  // namespace report
