// Ctrl+C and the requests to end the process (on POSIX SIGTERM, SIGHUP and
// SIGQUIT) as the host delivers them: each becomes a RequestBreak
// (break_flag.h).
#pragma once

namespace host {

// Installs the handlers; they only set flags. A closed pipe on standard
// output or a file size limit does not end the process: the failed write
// ends the run with its report.
void WatchForBreak();

}  // namespace host
