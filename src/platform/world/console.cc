#include "platform/world/console.h"

#include "common/cp850.h"
#include "common/text.h"
#include "platform/host/host_console.h"
#include "platform/run_end/run_time_error.h"
#include "platform/world/host_error_numbers.h"

namespace world {

namespace {

enum class Charset { kUtf8, kAscii };

bool g_stdin_console = false;
bool g_stdout_console = false;
bool g_stderr_console = false;
std::string* g_error_sink = nullptr;
Charset g_charset = Charset::kUtf8;
std::string g_buffer;
std::string* g_sink = nullptr;
// The first failed write to standard output: the output reaches no one.
host::HostError g_write_error = host::HostError::kNone;

// What a DOS screen shows for the bytes below 32 (code page 437 glyphs).
constexpr char32_t kControlGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
constexpr char32_t kDeleteGlyph = 0x2302;

void WriteOut(std::string_view bytes) {
  if (g_sink) {
    g_sink->append(bytes);
    return;
  }
  // A failed write is kept for CheckScreen; the text is lost. Ctrl+C only
  // sets a flag; the line it cut into is still written in full.
  host::HostError error = host::WriteHostOutput(bytes);
  if (g_write_error == host::HostError::kNone) g_write_error = error;
}

// A captured screen shows as the test asked (CaptureScreen sets the flag).
bool ShownAsTerminal() {
  return g_stdout_console;
}

void AppendRendered(std::string& out, std::string_view text) {
  for (unsigned char c : text) {
    char32_t cp = c < 32     ? kControlGlyphs[c]
                  : c == 127 ? kDeleteGlyph
                             : common::cp850::ToCodePoint(c);
    if (g_charset == Charset::kUtf8)
      common::cp850::AppendUtf8(out, cp);
    else
      out += (cp >= 32 && cp < 127) ? char(cp) : '?';
  }
}

// Only the program's own line ends reach a file or pipe: a control byte
// inside a text, from a stranger's file, could forge a line or steer
// whatever shows the output later.
void AppendRedirected(std::string& out, std::string_view text, bool holds_control_byte) {
  out.append(text);
  if (holds_control_byte) common::MaskControlBytes(out, out.size() - text.size());
}

void AppendRedirected(std::string& out, std::string_view text) {
  AppendRedirected(out, text, common::HoldsControlByte(text));
}

}  // namespace

void StartConsole() {
  g_stdin_console = host::HostInputIsTerminal();
  g_stdout_console = host::HostOutputIsTerminal();
  g_stderr_console = host::HostErrorOutputIsTerminal();
  g_charset = host::HostTerminalTakesUtf8() ? Charset::kUtf8 : Charset::kAscii;
}

bool StandardInputIsConsole() {
  return g_stdin_console;
}
bool StandardOutputIsConsole() {
  return g_stdout_console;
}

void WriteScreenLine(std::string_view text) {
  WriteScreenLine(text, !ShownAsTerminal() && common::HoldsControlByte(text));
}

void WriteScreenLine(std::string_view text, bool holds_control_byte) {
  if (ShownAsTerminal()) {
    AppendRendered(g_buffer, text);
    g_buffer += '\n';
  } else {
    AppendRedirected(g_buffer, text, holds_control_byte);
    g_buffer += "\r\n";
  }
  // A terminal sees each line when it is complete; a file gets large writes.
  if (ShownAsTerminal() || g_buffer.size() >= 64 * 1024) FlushScreen();
}

void WriteReport(std::string_view text) {
  FlushScreen();
  std::string out;
  if (ShownAsTerminal()) {
    for (size_t start = 0; start < text.size();) {
      size_t stop = text.find_first_of("\r\n", start);
      if (stop == std::string_view::npos) stop = text.size();
      AppendRendered(out, text.substr(start, stop - start));
      if (stop < text.size()) out += text[stop];
      start = stop + 1;
    }
  } else {
    out = text;
  }
  WriteOut(out);
}

// Nothing can be done when standard error cannot be written: the screen's
// report stands all the same.
void WriteErrorLine(std::string_view text) {
  std::string out;
  if (g_stderr_console && !g_error_sink) {
    AppendRendered(out, text);
    out += '\n';
  } else {
    AppendRedirected(out, text);
    out += "\r\n";
  }
  if (g_error_sink)
    g_error_sink->append(out);
  else
    host::WriteHostErrorOutput(out);
}

bool ErrorOutputIsScreen() {
  return g_stderr_console && g_stdout_console && !g_error_sink;
}

void CaptureErrorOutput(std::string* sink) {
  g_error_sink = sink;
}

void FlushScreen() {
  if (g_buffer.empty()) return;
  WriteOut(g_buffer);
  g_buffer.clear();
}

void CheckScreen() {
  if (g_write_error == host::HostError::kNone) return;
  // The screen is no file: whatever file the run works on is not the cause.
  run_end::ConcernedName screen("");
  run_end::RaiseRunTimeError(ErrorNumberOf(HostStep::kScreen, g_write_error));
}

void CommitScreen() {
  FlushScreen();
  CheckScreen();
}

std::string RenderForTerminal(std::string_view text) {
  std::string out;
  Charset saved = g_charset;
  g_charset = Charset::kUtf8;
  AppendRendered(out, text);
  g_charset = saved;
  return out;
}

void CaptureScreen(std::string* sink, bool as_terminal) {
  FlushScreen();
  g_sink = sink;
  if (sink) {
    g_stdout_console = as_terminal;
    g_charset = Charset::kUtf8;
  } else {
    g_stdout_console = host::HostOutputIsTerminal();
  }
}

}  // namespace world
