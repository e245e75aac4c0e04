// The log file "datwacht.log" in the current directory.
#pragma once

#include "common/run_state.h"

// Creates or replaces the log, writes its header and an empty line.
FileNumber OpenLog();

// The header line: "Logfile DATWACHT 1.03 am MM-DD-YYYY um HH:MM:SS", the
// clock's seconds rounded.
Text LogHeader();
