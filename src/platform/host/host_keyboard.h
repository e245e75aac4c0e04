// The keyboard at the key prompt after a failure report.
#pragma once

namespace host {

// Drops every key typed ahead.
void DiscardTypeAhead();
// After a short pause, drops the keys typed ahead, then waits for one key
// without echo; the terminal's settings are restored afterwards. Ctrl+C
// counts as a key once the pause is over, and SIGTERM, SIGHUP or SIGQUIT
// end the pause or the wait at once. Ctrl+Z stops the process with the
// terminal's settings given back; the wait goes on when it is continued.
void WaitForKey();

}  // namespace host
