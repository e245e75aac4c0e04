// The keyboard at the key prompt after a failure report.
#pragma once

// Drops every key typed ahead.
void DiscardTypeAhead();
// After a short pause, drops the keys typed ahead, then waits for one key
// without echo; the terminal's settings are restored afterwards.
void WaitForKey();
