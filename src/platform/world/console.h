// The screen: the process's standard output. Whether it is a terminal is
// decided once at start. Redirected, it receives the program's CP850 bytes,
// control bytes as "?", with CR LF line ends; on a terminal the text is shown in the
// terminal's character set, and no byte from a text ever reaches it raw.
// Only here does output meet the terminal's character set. The host's UTF-8
// is converted where each kind of it is met, through common/cp850.h: the
// command line at start-up, file names in the folder listing and on the way
// back to the host, and host paths quoted in a report.
#pragma once

#include <string>
#include <string_view>

namespace world {

void StartConsole();
bool StandardInputIsConsole();
bool StandardOutputIsConsole();

// A text, then a line end. A control byte inside the text (below 32, or
// 127) is written as "?" when redirected, and as a visible glyph on a
// terminal.
void WriteScreenLine(std::string_view text);
// The same for a text whose HoldsControlByte is known already.
void WriteScreenLine(std::string_view text, bool holds_control_byte);
// Report text, written at once: CR and LF are line controls here.
void WriteReport(std::string_view text);
// One line on standard error, converted as the screen is: on a terminal in
// its character set, otherwise CP850 with CR LF. Never raises.
void WriteErrorLine(std::string_view text);
// Standard error and output are both the terminal: what the screen shows
// is seen already.
bool ErrorOutputIsScreen();
// Never raises: also the way out of a run whose output failed.
void FlushScreen();
// A write to standard output that failed, now or before, raises 61 for a
// full disk and 57 otherwise: output that reaches no one ends the run.
void CheckScreen();
// Writes out what is buffered, then CheckScreen.
void CommitScreen();

// How one text looks on a UTF-8 terminal: code page glyphs for every byte,
// control bytes included.
std::string RenderForTerminal(std::string_view text);

// For tests: the screen goes into `sink` (nullptr: back to standard output),
// shown as a terminal would show it, or as redirected bytes.
void CaptureScreen(std::string* sink, bool as_terminal = false);
// For tests: standard error's lines go into `sink` as redirected bytes
// (nullptr: back to standard error).
void CaptureErrorOutput(std::string* sink);

}  // namespace world
