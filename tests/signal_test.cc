// The signals that end a run, on a terminal of its own: Ctrl+C, SIGTERM,
// SIGHUP and SIGQUIT (Ctrl+\\) between two files and at the key prompt. Each
// ends the run as an interruption does, with whole log lines, the
// terminal's settings as they were, and the status a shell expects. Ctrl+Z
// at the key prompt stops the program with the terminal given back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <string>

#include "support/run_texts.h"
#include "support/state_files.h"
#include "support/temp_world.h"
#include "support/terminal_run.h"
#include "support/wine_mode.h"

namespace {

const std::string kKeyPrompt = "Beliebige Taste zum Fortsetzen drücken";

// The report writes CR LF itself; the terminal shows its LF as CR LF.
std::string AsShown(std::string text) {
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 3))
    text.replace(at, 2, "\r\r\n");
  return text;
}

struct SignalCase {
  const char* name;
  int signal_number;
  // Whether the interruption waits for a key; a run asked to terminate
  // does not.
  bool prompts;
  // The status when the signal comes at the key prompt of error 75:
  // Ctrl+C there is the key that was asked for.
  int status_at_prompt;
};

void PrintTo(const SignalCase& c, std::ostream* os) {
  *os << c.name;
}

// A world with the download folder on E: and the start folder on C:.
class KazaaWorld {
 protected:
  std::string Kazaa() const { return world_.DriveE() + "/KAZAA"; }
  std::string Start() const { return world_.DriveC() + "/START"; }

  TempWorld world_;
};

class SignalTest : public testing::TestWithParam<SignalCase>, protected KazaaWorld {};

TEST_P(SignalTest, BetweenFilesTheRunEndsAsInterrupted) {
  SKIP_UNDER_WINE("POSIX signals on a pseudo-terminal");
  SKIP_WITHOUT_TERMINAL();
  const SignalCase& c = GetParam();
  MakeStateFolder(Kazaa(), 3000, "E:\\KAZAA\\", {"--long-names", "--payload", "200"});
  TerminalOptions options;
  options.interrupt_at = "\n";
  options.interrupt_count = 400;
  options.interrupt_signal = c.signal_number;

  TerminalRun run = RunInTerminal({"E:\\KAZAA", "/nokill"}, Start(), options);

  ASSERT_TRUE(run.interrupted);
  EXPECT_EQ(run.status, 128 + c.signal_number);
  EXPECT_TRUE(run.settings_kept);
  const size_t at = run.output.find("*Unterbrochen*");
  ASSERT_NE(at, std::string::npos) << run.output.substr(run.output.size() - 300);
  EXPECT_TRUE(run.output.substr(0, at).ends_with("\r\n"));
  EXPECT_EQ(run.output.substr(at),
            c.prompts ? AsShown("*Unterbrochen*\r\n" + kKeyPrompt + "\r\n") : "*Unterbrochen*");
  EXPECT_EQ(run.output.find("Zusammenfassung:"), std::string::npos);

  // Whole lines, as many as the screen showed but perhaps the last one.
  std::string log = LogBody(Start() + "/datwacht.log");
  ASSERT_TRUE(log.starts_with("\r\n") && log.ends_with("\r\n")) << log.substr(0, 200);
  std::vector<std::string> logged = SplitLines(log.substr(2));
  EXPECT_GE(logged.size(), 390u);
  EXPECT_LT(logged.size(), 3000u);
  for (const std::string& line : logged)
    EXPECT_NE(run.output.find(line + "\r\n"), std::string::npos) << line;
}

// In the pause before the wait, and in the wait with the terminal in raw mode.
TEST_P(SignalTest, AtTheKeyPromptTheWaitEndsAndTheTerminalIsGivenBack) {
  SKIP_UNDER_WINE("POSIX signals on a pseudo-terminal");
  SKIP_WITHOUT_TERMINAL();
  const SignalCase& c = GetParam();
  for (int after_ms : {0, 500}) {
    SCOPED_TRACE(after_ms);
    world_.EmptyDrives();
    MakeStateFile(Kazaa() + "/KAPUTT.DAT", "..\\KAZAA\\KAPUTT.AVI");
    chmod((Kazaa() + "/KAPUTT.DAT").c_str(), 0444);
    TerminalOptions options;
    options.prompt_signal = c.signal_number;
    options.prompt_signal_after_ms = after_ms;
    options.echo = true;

    TerminalRun run = RunInTerminal({"E:\\KAZAA"}, Start(), options);

    EXPECT_EQ(run.status, c.status_at_prompt);
    EXPECT_TRUE(run.settings_kept);
    EXPECT_TRUE(MaskAddress(run.output)
                    .ends_with("DEFEKT: KAPUTT.DAT - KAPUTT.AVI\r\n" +
                               AsShown(Report("Pfad-/Datei-Zugriffsfehler") + "\r\n" + kKeyPrompt +
                                       "\r\n")))
        << run.output;
    EXPECT_EQ(LogBody(Start() + "/datwacht.log"), "\r\nDEFEKT: KAPUTT.DAT - KAPUTT.AVI\r\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalTest,
                         testing::Values(SignalCase{"Sigint", SIGINT, true, 75},
                                         SignalCase{"Sigterm", SIGTERM, false, 128 + SIGTERM},
                                         SignalCase{"Sighup", SIGHUP, false, 128 + SIGHUP},
                                         SignalCase{"Sigquit", SIGQUIT, false, 128 + SIGQUIT}),
                         [](const testing::TestParamInfo<SignalCase>& info) {
                           return std::string(info.param.name);
                         });

class StopTest : public testing::Test, protected KazaaWorld {};

// Ctrl+Z in the pause or in the wait: while the job stands stopped the
// shell has the terminal as it was; continued, the prompt waits for its key
// as before.
TEST_F(StopTest, CtrlZAtTheKeyPromptStopsWithTheTerminalGivenBack) {
  SKIP_UNDER_WINE("POSIX signals on a pseudo-terminal");
  for (int after_ms : {0, 500}) {
    SCOPED_TRACE(after_ms);
    world_.EmptyDrives();
    MakeStateFile(Kazaa() + "/KAPUTT.DAT", "..\\KAZAA\\KAPUTT.AVI");
    chmod((Kazaa() + "/KAPUTT.DAT").c_str(), 0444);
    TerminalOptions options;
    options.stop_at_prompt = true;
    options.prompt_signal_after_ms = after_ms;

    TerminalRun run = RunInTerminal({"E:\\KAZAA"}, Start(), options);

    EXPECT_TRUE(run.stopped);
    EXPECT_TRUE(run.settings_kept_while_stopped);
    EXPECT_EQ(run.status, 75);
    EXPECT_TRUE(run.settings_kept);
    EXPECT_TRUE(MaskAddress(run.output)
                    .ends_with(AsShown(Report("Pfad-/Datei-Zugriffsfehler") + "\r\n" + kKeyPrompt +
                                       "\r\n")))
        << run.output;
  }
}

}  // namespace
