// Runs on a terminal of their own: Ctrl+C typed at different moments of a
// long run, and the ends of a run as a user at the console sees them, with
// the terminal's settings as they were before.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "support/host_snapshot.h"
#include "support/run_texts.h"
#include "support/state_files.h"
#include "support/temp_world.h"
#include "support/terminal_run.h"
#include "support/wine_mode.h"

namespace {

constexpr int kFiles = 5000;
const std::string kKeyPrompt = "Beliebige Taste zum Fortsetzen drücken";

// The failure report writes CR LF itself; the terminal shows its LF as CR LF.
std::string AsShown(std::string text) {
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 3))
    text.replace(at, 2, "\r\r\n");
  return text;
}

bool IsVerdictLine(const std::string& line) {
  for (const char* prefix : {"OK:     ", "DEFEKT: ", "PFAD:   ", "NOFILE: "})
    if (line.starts_with(prefix)) return true;
  return false;
}

std::vector<std::string> VerdictLines(const std::vector<std::string>& lines) {
  std::vector<std::string> verdicts;
  for (const std::string& line : lines)
    if (IsVerdictLine(line)) verdicts.push_back(line);
  return verdicts;
}

// The host name of a file from its verdict line (long names are ASCII here,
// so the listing shows them as they are).
std::string NameIn(const std::string& line) {
  std::string rest = line.substr(8);
  return rest.substr(0, rest.find(" - "));
}

class InterruptTest : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    SKIP_UNDER_WINE("Ctrl+C typed into a pseudo-terminal and its termios settings");
    MakeStateFolder(Kazaa(), kFiles, "E:\\KAZAA\\",
                    {"--long-names", "--other", "D:\\KAZAA\\", "--payload", "200"});
  }
  std::string Kazaa() const { return world_.DriveE() + "/KAZAA"; }
  std::string Start() const { return world_.DriveC() + "/START"; }

  TempWorld world_;
};

// The parameter is the screen line after which Ctrl+C is typed: the output
// on a terminal runs at most a terminal buffer ahead of what was read, so
// each of these lies in the middle of the check.
TEST_P(InterruptTest, CtrlCEndsTheRunAndKeepsTheLogWhole) {
  SKIP_WITHOUT_TERMINAL();
  HostSnapshot before = SnapshotTree(Kazaa(), {}, true);
  TerminalOptions options;
  options.interrupt_at = "\n";
  options.interrupt_count = GetParam();

  TerminalRun run = RunInTerminal({"E:\\KAZAA"}, Start(), options);

  ASSERT_TRUE(run.interrupted);
  EXPECT_EQ(run.status, 130);
  EXPECT_TRUE(run.settings_kept);
  // At the start of the line after the last one shown, then the key prompt.
  const size_t at = run.output.find("*Unterbrochen*");
  ASSERT_NE(at, std::string::npos) << run.output.substr(run.output.size() - 500);
  EXPECT_TRUE(run.output.substr(0, at).ends_with("\r\n"));
  EXPECT_EQ(run.output.substr(at), AsShown("*Unterbrochen*\r\n" + kKeyPrompt + "\r\n"));
  EXPECT_EQ(run.output.find("Zusammenfassung:"), std::string::npos);

  const std::vector<std::string> shown = VerdictLines(SplitLines(run.output.substr(0, at)));
  ASSERT_GE(shown.size(), size_t(GetParam() - 4));
  ASSERT_LT(shown.size(), size_t(kFiles));
  // The log holds every verdict line shown, whole, but perhaps the last one:
  // Ctrl+C may come between the screen and the log.
  std::string log = LogBody(Start() + "/datwacht.log");
  ASSERT_TRUE(log.starts_with("\r\n") && log.ends_with("\r\n")) << log.substr(0, 200);
  std::vector<std::string> logged = SplitLines(log.substr(2));
  if (logged.size() + 1 == shown.size()) logged.push_back(shown.back());
  EXPECT_EQ(logged, shown);

  // Only files shown as defective are gone (the last perhaps not yet); all
  // others are as they were, bytes and times.
  std::set<std::string> defective;
  for (const std::string& line : shown)
    if (line.starts_with("DEFEKT: ")) defective.insert(Kazaa() + "/" + NameIn(line));
  HostSnapshot after = SnapshotTree(Kazaa(), {}, true);
  size_t removed = 0;
  for (const std::string& change : SnapshotChanges(before, after)) {
    const std::string path = change.substr(change.find(' ') + 1);
    if (change.starts_with("removed ") && defective.count(path)) {
      ++removed;
      continue;
    }
    if (path == Kazaa()) continue;  // its own time changes with a deletion
    ADD_FAILURE() << change;
  }
  EXPECT_GE(removed + 1, defective.size());
}

INSTANTIATE_TEST_SUITE_P(Moments, InterruptTest, testing::Values(6, 400, 2500),
                         [](const testing::TestParamInfo<int>& info) {
                           return "AfterLine" + std::to_string(info.param);
                         });

class TerminalTest : public testing::Test {
 protected:
  std::string Kazaa() const { return world_.DriveE() + "/KAZAA"; }
  std::string Start() const { return world_.DriveC() + "/START"; }

  TempWorld world_;
};

TEST_F(TerminalTest, NormalEndShowsNoKeyPrompt) {
  SKIP_UNDER_WINE("a pseudo-terminal and its termios settings");
  SKIP_WITHOUT_TERMINAL();
  MakeStateFolder(Kazaa(), 20, "E:\\KAZAA\\");

  TerminalRun run = RunInTerminal({"E:\\KAZAA", "/nokill"}, Start());

  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.settings_kept);
  EXPECT_TRUE(run.output.ends_with("Zusammen 20  Dateien.\r\n")) << run.output;
  EXPECT_EQ(run.output.find("Beliebige Taste"), std::string::npos);
}

TEST_F(TerminalTest, FailureWaitsForAKeyAndGivesTheTerminalBack) {
  SKIP_UNDER_WINE("a pseudo-terminal and its termios settings");
  SKIP_WITHOUT_TERMINAL();
  MakeStateFile(Kazaa() + "/KAPUTT.DAT", "..\\KAZAA\\KAPUTT.AVI");
  chmod((Kazaa() + "/KAPUTT.DAT").c_str(), 0444);

  TerminalRun run = RunInTerminal({"E:\\KAZAA"}, Start());

  EXPECT_EQ(run.status, 75);
  EXPECT_TRUE(run.settings_kept);
  EXPECT_TRUE(
      MaskAddress(run.output)
          .ends_with("DEFEKT: KAPUTT.DAT - KAPUTT.AVI\r\n" +
                     AsShown(Report("Pfad-/Datei-Zugriffsfehler") + "\r\n" + kKeyPrompt + "\r\n")))
      << run.output;
}

}  // namespace
