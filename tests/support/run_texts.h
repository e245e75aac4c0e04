// What a run leaves for a test to compare: its lines with their CR LF ends,
// its failure report with the address masked, its summary, the body of its
// log.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Banner line 2 of the build under test: the Windows build names its own
// edition.
std::string BannerLine2();

// Each line followed by CR LF.
std::string Lines(const std::vector<std::string>& lines);

// The failure report of a run-time error as it ends the screen output, with
// "####:####" for the address.
std::string Report(std::string_view message);
// The output with every address of a failure report replaced by "####:####".
std::string MaskAddress(std::string output);

// The log after its header line, or "no log" when it is missing; the header
// must have the form "Logfile DATWACHT 1.03 am MM-DD-YYYY um HH:MM:SS".
std::string LogBody(const std::string& host_log);

// One count line of the summary: "<label> <count>  Dateien.".
std::string Count(const std::string& label, int count);
// The files of each verdict, named where given: {.defective = 1, .ok = 2}.
struct SummaryCounts {
  int defective = 0;
  int other = 0;
  int ok = 0;
  int no_file = 0;
};
// The summary as the screen shows it (seven lines, the first empty) and as
// the log keeps it (nine, with an empty line before the counts and one
// before the total).
std::vector<std::string> ScreenSummary(const SummaryCounts& counts);
std::vector<std::string> LogSummary(const SummaryCounts& counts);

// The whole of datwacht.log in the host folder `host_dir`, whatever letter
// case its name got, or "(no log)".
std::string LogIn(const std::string& host_dir);

// The lines of a text split at CR LF; a last piece without CR LF is kept.
std::vector<std::string> SplitLines(std::string_view text);
