#include "statefile/classification.h"

#include <gtest/gtest.h>

#include "platform/world/console.h"

namespace statefile {

namespace {

// A reading as the trailer reader would leave it for the scan folder
// "E:\KAZAA\" (nine characters).
TrailerReading Reading(const common::Text& stored_path, bool signature = true, int64_t marker = 1) {
  TrailerReading reading;
  reading.SignaturePresent = signature;
  if (!signature) return reading;
  reading.MarkerPosition = marker;
  reading.StoredPath = stored_path;
  reading.StoredPrefix = common::Left(stored_path, 9);
  reading.RelativeName = common::Mid(stored_path, 10);
  return reading;
}

struct JudgementCase {
  const char* name;
  TrailerReading reading;
  common::Verdict verdict;
  common::Text line;
};

void PrintTo(const JudgementCase& c, std::ostream* out) {
  *out << c.name;
}

class JudgementTest : public testing::TestWithParam<JudgementCase> {};

// The verdict and its line, and nothing shown: printing is the run's part.
TEST_P(JudgementTest, GivesTheVerdictAndItsLineAndShowsNothing) {
  const JudgementCase& c = GetParam();
  std::string screen;
  world::CaptureScreen(&screen);
  Classification judged;
  ClassifyStateFile(c.reading, common::ListingEntry{"A.DAT", "Mein Lied.dat"}, "E:\\KAZAA\\",
                    judged);
  world::FlushScreen();
  world::CaptureScreen(nullptr);
  EXPECT_EQ(judged.verdict, c.verdict);
  EXPECT_EQ(judged.verdict, JudgeStateFile(c.reading, "E:\\KAZAA\\"));
  EXPECT_EQ(judged.line, c.line);
  EXPECT_EQ(screen, "");
  // As the run judges: into the last file's judgement, whose longer line
  // leaves nothing behind.
  Classification reused{common::Verdict::kOtherPath, common::Text(120, '#')};
  ClassifyStateFile(c.reading, common::ListingEntry{"A.DAT", "Mein Lied.dat"}, "E:\\KAZAA\\",
                    reused);
  EXPECT_EQ(reused.verdict, c.verdict);
  EXPECT_EQ(reused.line, c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Readings, JudgementTest,
    testing::Values(JudgementCase{"Ok", Reading("e:\\kazaa\\Lied.mp3"), common::Verdict::kOk,
                                  "OK:     Mein Lied.dat - Lied.mp3"},
                    JudgementCase{"Defective", Reading("\\\\server\\share\\a.mp3"),
                                  common::Verdict::kDefective,
                                  "DEFEKT: Mein Lied.dat - share\\a.mp3"},
                    // The prefix as the file holds it, not upper-cased.
                    JudgementCase{"OtherPath", Reading("d:\\Download\\a.mp3"),
                                  common::Verdict::kOtherPath,
                                  "PFAD:   Mein Lied.dat (d:\\Downlo) - ad\\a.mp3"},
                    JudgementCase{"NoSignature", Reading("", false), common::Verdict::kNoFile,
                                  "NOFILE: Mein Lied.dat"},
                    // A path read without a marker is never judged defective.
                    JudgementCase{"GuessedPath", Reading("\\\\server\\share\\a.mp3", true, 0),
                                  common::Verdict::kNoFile, "NOFILE: Mein Lied.dat"}),
    [](const testing::TestParamInfo<JudgementCase>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace statefile
