// The two report channels: the screen (standard output) and the log file.
#pragma once

#include <string_view>

#include "common/run_state.h"

// The text and a line end on the screen.
void ShowLine(std::string_view text);
// The text and a line end in the log file.
void LogLine(const RunState& run, std::string_view text);
// The screen first, then the log, the same text.
void ReportLine(const RunState& run, std::string_view text);
