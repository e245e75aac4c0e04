// Runs the built program on a pseudo-terminal of its own, as a user at the
// console would: standard input and output are the terminal, Ctrl+C is
// typed into it, and a key is pressed whenever the key prompt shows. The
// terminal echoes nothing typed and keeps unread output at Ctrl+C, so that
// the output is exactly what the program wrote (line ends as the terminal
// shows them: a line feed becomes CR LF).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Whether this machine gives out pseudo-terminals: a container or chroot
// without /dev/pts has none.
bool TerminalAvailable();

// A test that runs the program on a terminal ends here, skipped, where
// there is none.
#define SKIP_WITHOUT_TERMINAL()                                                      \
  do {                                                                               \
    if (!TerminalAvailable()) GTEST_SKIP() << "no pseudo-terminal (openpty failed)"; \
  } while (false)

struct TerminalRun {
  std::string output;          // what the terminal received, as UTF-8
  int status = -1;             // exit status, or 128 + signal
  bool settings_kept = false;  // the terminal's settings afterwards as before
  bool interrupted = false;    // Ctrl+C was typed
  // With `stop_at_prompt`: the program stood stopped, and the terminal's
  // settings then were those from before.
  bool stopped = false;
  bool settings_kept_while_stopped = false;
};

struct TerminalOptions {
  std::vector<std::string> environment;  // added to the current environment
  // Ctrl+C is typed once the output holds `interrupt_at` for the
  // `interrupt_count`-th time, and again every 20 ms until the key prompt
  // shows; empty: never.
  std::string interrupt_at;
  int interrupt_count = 1;
  // Nonzero: instead of typing Ctrl+C, this signal is sent to the program.
  int interrupt_signal = 0;
  // Nonzero: at the key prompt this signal is sent, from
  // `prompt_signal_after_ms` after the prompt showed on every 100 ms, instead
  // of a key typed. The prompt's pause lasts 300 ms.
  int prompt_signal = 0;
  int prompt_signal_after_ms = 500;
  // The terminal echoes what is typed, so that its settings afterwards show
  // whether the program gave the echo back.
  bool echo = false;
  // The program runs as a job of its own in the terminal's foreground, under
  // a stand-in for the shell, so that Ctrl+Z stops it. At the key prompt,
  // `prompt_signal_after_ms` after it showed, Ctrl+Z is typed once; the
  // terminal's settings are taken while the program stands stopped, it is
  // continued, and then keys are typed as usual.
  bool stop_at_prompt = false;
};

TerminalRun RunInTerminal(const std::vector<std::string>& arguments, const std::string& cwd,
                          const TerminalOptions& options = {});
