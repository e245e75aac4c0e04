// Deletions wait for the disk in groups, and a run that stops in the middle
// of one shows what it would have shown had each file been deleted at its
// turn: on the screen and in the log the lines up to the file concerned,
// then the report, nothing after it; gone are the defective files before
// it, and only they. The file concerned lies in the middle of a group.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>

#include "support/file_holder.h"
#include "support/open_gate.h"
#include "support/program_deadline.h"
#include "support/run_program.h"
#include "support/run_texts.h"
#include "support/running_program.h"
#include "support/state_files.h"
#include "support/temp_world.h"
#include "support/wine_mode.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 40;
// The file each case stops at: with three of every four files defective,
// the middle of the first group.
constexpr int kConcerned = 22;

std::string NameOf(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "F%02d.DAT", i);
  return name;
}

bool IsDefective(int i) {
  return i % 4 != 1;
}

enum class Stop {
  kHeldElsewhere,  // another program has it open: 70
  kReadOnly,       // 75
  kSwapped,        // another file at its name when it is to go: 53
  kInterrupted,    // Ctrl+C while it is being read: it is never judged
  kSyncFails,      // its line cannot be put on the disk: 61
  kFileSizeLimit,  // its line no longer fits into the log: 61
};

struct StopCase {
  std::string name;
  Stop stop;
  int status;
  std::string report;  // how the screen ends after the lines
  bool line_shown;     // the concerned file's own line shown
};

void PrintTo(const StopCase& c, std::ostream* os) {
  *os << c.name;
}

class GroupWorld : public testing::Test {
 protected:
  void SetUp() override {
    // Long lines: the log outgrows the work file well before the file
    // concerned.
    const std::string tail(250, 'X');
    for (int i = 0; i < kFiles; ++i)
      MakeStateFile(Kazaa() + "/" + NameOf(i), IsDefective(i)
                                                   ? "..\\KAZAA\\" + tail + NameOf(i) + ".AVI"
                                                   : "E:\\KAZAA\\" + tail + NameOf(i) + ".MP3");
  }
  std::string Kazaa() const { return world_.DriveE() + "/KAZAA"; }
  std::string Start() const { return world_.DriveC() + "/START"; }
  std::string Path(int i) const { return Kazaa() + "/" + NameOf(i); }

  // The verdict lines in the listing's order, and the log's header line,
  // from a run that deletes nothing.
  void JudgeWithoutDeleting() {
    ProgramRun run = RunProgram({"E:\\KAZAA", "/nokill"}, Start());
    ASSERT_EQ(run.status, 0) << run.output;
    for (const std::string& line : SplitLines(run.output))
      if (line.starts_with("OK:     ") || line.starts_with("DEFEKT: ")) verdicts_.push_back(line);
    ASSERT_EQ(verdicts_.size(), size_t(kFiles));
    header_ = SplitLines(TempWorld::ReadFile(Start() + "/datwacht.log"))[0];
    for (const std::string& line : verdicts_) order_.push_back(line.substr(8, 7));
  }
  // Where the log's line of the listing's `k`th file ends.
  int64_t LogEnd(size_t k) const {
    std::string text = header_ + "\r\n\r\n";
    for (size_t i = 0; i <= k; ++i) text += verdicts_[i] + "\r\n";
    return int64_t(text.size());
  }
  // The first defective file, in the listing's order, whose line ends
  // beyond `length`.
  size_t FirstDefectiveEndingBeyond(int64_t length) const {
    for (size_t k = 0; k < order_.size(); ++k)
      if (verdicts_[k].starts_with("DEFEKT: ") && LogEnd(k) > length) return k;
    return order_.size();
  }

  TempWorld world_;
  std::vector<std::string> verdicts_;
  std::vector<std::string> order_;  // the file names in the listing's order
  std::string header_;
};

class DeletionGroupTest : public GroupWorld, public testing::WithParamInterface<StopCase> {};

TEST_P(DeletionGroupTest, AStopInTheMiddleOfAGroupLeavesWhatAStopAtItsFileLeft) {
  SKIP_UNDER_WINE("Linux holders, gates, a preloaded library and a file size limit");
  const StopCase& c = GetParam();
  JudgeWithoutDeleting();
  if (HasFatalFailure()) return;
  // The file concerned, by its place in the listing.
  size_t at = 0;
  while (at < order_.size() && order_[at] != NameOf(kConcerned)) ++at;
  ASSERT_LT(at, order_.size());
  const int64_t limit = LogEnd(at - 1) + 5;
  if (c.stop == Stop::kSyncFails || c.stop == Stop::kFileSizeLimit)
    at = FirstDefectiveEndingBeyond(limit);
  ASSERT_LT(at + 8, order_.size()) << "no files after it in the group";
  const std::string concerned = Kazaa() + "/" + order_[at];
  const std::string before = TempWorld::ReadFile(concerned);

  std::vector<std::string> environment = {"ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0"};
  std::function<bool()> in_child;
  std::optional<Holder> holder;
  std::optional<OpenGate> gate;
  switch (c.stop) {
    case Stop::kHeldElsewhere:
      holder.emplace(concerned);
      ASSERT_TRUE(holder->held());
      break;
    case Stop::kReadOnly:
      TempWorld::ReadOnly(concerned);
      break;
    case Stop::kSwapped:
    case Stop::kInterrupted:
      gate.emplace(concerned);
      if (!gate->Available()) GTEST_SKIP() << "no open gate without root";
      break;
    case Stop::kSyncFails:
      environment.push_back("LD_PRELOAD=" DATWACHT_FAILING_SYNC);
      environment.push_back("DATWACHT_TEST_SYNC_LIMIT=" + std::to_string(limit));
      break;
    case Stop::kFileSizeLimit:
      in_child = [limit] {
        rlimit size{rlim_t(limit), rlim_t(limit)};
        return setrlimit(RLIMIT_FSIZE, &size) == 0;
      };
      break;
  }

  const std::string other = world_.DriveE() + "/OTHER.DAT";
  MakeStateFile(other, "E:\\OTHER\\FILE.MP3");
  RunningProgram running = StartProgram({"E:\\KAZAA"}, Start(), environment, in_child);
  bool held = true;
  if (c.stop == Stop::kSwapped) {
    // The check's reading, then the deletion's own open.
    held = gate->Pass() && gate->Hold();
    if (held) fs::rename(other, concerned);
  } else if (c.stop == Stop::kInterrupted) {
    held = gate->Hold();
    if (held) kill(running.pid, SIGINT);
  }
  if (gate) gate->Release();
  ProgramRun run = FinishProgramWithin(running, kHungAfterSeconds);
  ASSERT_TRUE(held) << run.output;

  EXPECT_EQ(run.status, c.status) << run.output;
  const std::vector<std::string> lines(verdicts_.begin(), verdicts_.begin() + at + c.line_shown);
  const std::string output = MaskAddress(run.output);
  EXPECT_TRUE(output.ends_with(Lines(lines) + c.report))
      << output.substr(output.size() - std::min<size_t>(output.size(), 600));
  size_t shown = 0;
  for (const std::string& line : SplitLines(run.output))
    shown += line.starts_with("OK:     ") || line.starts_with("DEFEKT: ");
  EXPECT_EQ(shown, lines.size());
  const std::string log = TempWorld::ReadFile(Start() + "/datwacht.log");
  if (c.stop == Stop::kFileSizeLimit) {
    // As far as the log had room for.
    std::string whole = header_ + "\r\n\r\n" + Lines(verdicts_);
    EXPECT_TRUE(log.substr(log.find("\r\n")) ==
                whole.substr(0, size_t(limit)).substr(header_.size()));
  } else {
    EXPECT_TRUE(LogBody(Start() + "/datwacht.log") == "\r\n" + Lines(lines));
  }
  for (size_t k = 0; k < order_.size(); ++k) {
    const bool gone = k < at && verdicts_[k].starts_with("DEFEKT: ");
    EXPECT_EQ(TempWorld::Exists(Kazaa() + "/" + order_[k]), !gone) << order_[k];
  }
  if (c.stop != Stop::kSwapped) {
    EXPECT_TRUE(TempWorld::ReadFile(concerned) == before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Stops, DeletionGroupTest,
    testing::Values(
        StopCase{"HeldByAnotherProgram", Stop::kHeldElsewhere, 70,
                 Report("Zugriff nicht gestattet"), true},
        StopCase{"ReadOnly", Stop::kReadOnly, 75, Report("Pfad-/Datei-Zugriffsfehler"), true},
        StopCase{"SwappedBeforeItGoes", Stop::kSwapped, 53, Report("Datei nicht gefunden"), true},
        StopCase{"CtrlCWhileItIsRead", Stop::kInterrupted, 130, "*Unterbrochen*", false},
        StopCase{"WaitForTheDiskFails", Stop::kSyncFails, 61, Report("Diskette/Festplatte voll"),
                 true},
        StopCase{"LogBeyondTheFileSizeLimit", Stop::kFileSizeLimit, 61,
                 Report("Diskette/Festplatte voll"), true}),
    [](const testing::TestParamInfo<StopCase>& info) { return info.param.name; });

// A link to a defective file, listed after it: judged after the file went,
// as a name that leads nowhere, not as the file it led to.
TEST_F(GroupWorld, AnotherNameOfAFileThatIsToGoIsJudgedOnceItWent) {
  SKIP_UNDER_WINE("a Unix link in the scan folder");
  fs::create_symlink(NameOf(2), Kazaa() + "/G02.DAT");

  ProgramRun run = RunProgram({"E:\\KAZAA"}, Start());

  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("\r\nNOFILE: G02.DAT\r\n"), std::string::npos) << run.output;
  EXPECT_FALSE(TempWorld::Exists(Path(2)));
  EXPECT_TRUE(fs::is_symlink(Kazaa() + "/G02.DAT"));
}

}  // namespace
