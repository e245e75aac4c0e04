// The option and status tables against what they stand for, and the five
// documents a user reads (the two manual pages, the README, the Windows
// manual and --help) against the tables: each document names every option,
// every exit status and every environment variable the program reads.
#include "app/command_interface.h"

#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/start_up.h"
#include "platform/run_end/run_time_error.h"
#include "platform/world/console.h"

namespace app {

namespace {

const std::filesystem::path kSourceDir = DATWACHT_SOURCE_DIR;

bool InTable(int status) {
  for (const StatusRange& range : kExitStatuses)
    if (status >= range.first && status <= range.last) return true;
  return false;
}

// Every run-time error with a message of its own, and each signal the run
// ends on, is a status of the table; and each end of a range in it is a
// status the program gives.
TEST(CommandInterfaceTest, TheStatusTableHoldsEachErrorAndSignal) {
  const std::string_view unprintable = run_end::RunTimeErrorMessage(255);
  const int signal_numbers[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
  for (int number = 1; number < 255; ++number)
    EXPECT_TRUE(run_end::RunTimeErrorMessage(number) == unprintable || InTable(number)) << number;
  for (int signal_number : signal_numbers)
    EXPECT_TRUE(InTable(kSignalStatusBase + signal_number)) << signal_number;

  auto given = [&](int status) {
    for (int signal_number : signal_numbers)
      if (status == kSignalStatusBase + signal_number) return true;
    return status == kNormalEndStatus || status == kRefusedStatus ||
           status == kScanFolderMissingStatus || status == 255 ||
           run_end::RunTimeErrorMessage(status) != unprintable;
  };
  for (const StatusRange& range : kExitStatuses) {
    EXPECT_TRUE(given(range.first)) << range.first;
    EXPECT_TRUE(given(range.last)) << range.last;
  }
}

// The environment variables the program reads: every name the portable
// modules ask the host for, and those the POSIX side reads itself (HOME for
// ~/.wine). The Windows side's own are for a home folder it never needs, as
// Windows has drives of its own.
std::set<std::string> VariablesRead() {
  const std::regex asked(R"((HostEnvironmentValue|getenv)\("([A-Z_]+)\"\))");
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kSourceDir / "src")) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(".cc") || name.ends_with("_test.cc") || name.ends_with("-win32.cc"))
      continue;
    std::ifstream file(entry.path());
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    for (std::sregex_iterator it(text.begin(), text.end(), asked), end; it != end; ++it)
      names.insert((*it)[2]);
  }
  return names;
}

// The text between the first `start` and the next `end` after it.
struct Section {
  std::string_view start;
  std::string_view end;
};

struct Document {
  const char* name;
  const char* path;  // in the checkout; nullptr: the output of --help
  Section options;
  Section statuses;
  Section environment;
};

void PrintTo(const Document& document, std::ostream* os) {
  *os << document.name;
}

std::string HelpOutput() {
  std::string screen;
  world::CaptureScreen(&screen);
  try {
    AnswerHelpOrVersion({"--help"});
  } catch (const run_end::RunEnded&) {
  }
  world::CaptureScreen(nullptr);
  return screen;
}

// Built anew rather than replaced in place: GCC 12 at -O2 takes the
// in-place replace for an overlapping copy (a false -Wrestrict).
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  std::string result;
  result.reserve(text.size());
  size_t done = 0;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, done)) {
    result.append(text, done, at - done);
    result.append(to);
    done = at + from.size();
  }
  result.append(text, done, std::string::npos);
  text = std::move(result);
}

// The document as plain text: line ends LF, roff's escaped minus and
// backslash as themselves, its font changes and an en dash gone.
std::string DocumentText(const Document& document) {
  std::string text;
  if (document.path) {
    std::ifstream file(kSourceDir / document.path, std::ios::binary);
    EXPECT_TRUE(file) << "cannot read " << document.path;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    text = bytes.str();
  } else {
    text = HelpOutput();
  }
  ReplaceAll(text, "\r\n", "\n");
  for (std::string_view font : {"\\fB", "\\fI", "\\fP", "\\fR", "\\&"}) ReplaceAll(text, font, "");
  ReplaceAll(text, "\\-", "-");
  ReplaceAll(text, "\\e", "\\");
  ReplaceAll(text, "\xE2\x80\x93", "-");
  return text;
}

std::string SectionOf(const std::string& text, const Section& section) {
  size_t start = text.find(section.start);
  if (start == std::string::npos) {
    ADD_FAILURE() << "no heading \"" << section.start << "\" (line ends as \\n)";
    return std::string();
  }
  start += section.start.size();
  return text.substr(start, text.find(section.end, start) - start);
}

// `word` stands alone: no letter, digit or "~" right before it (KAPUTT~1
// names no status), no letter or digit right after it.
bool NamesWord(const std::string& text, const std::string& word) {
  auto part_of_word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    bool free_before = at == 0 || (!part_of_word(text[at - 1]) && text[at - 1] != '~');
    size_t after = at + word.size();
    bool free_after =
        after == text.size() || !part_of_word(text[after]) || !part_of_word(word.back());
    if (free_before && free_after) return true;
  }
  return false;
}

class DocumentTest : public testing::TestWithParam<Document> {};

TEST_P(DocumentTest, NamesEveryOptionStatusAndVariable) {
  const Document& document = GetParam();
  const std::string text = DocumentText(document);
  const std::string shown = document.path ? document.path : "--help";

  const std::string options = SectionOf(text, document.options);
  std::vector<std::string_view> words(std::begin(kOptions), std::end(kOptions));
  words.insert(words.end(), std::begin(kHelpWords), std::end(kHelpWords));
  words.push_back(kVersionWord);
  for (std::string_view word : words)
    EXPECT_TRUE(NamesWord(options, std::string(word)))
        << shown << " names no option " << word << " where it tells the options";

  const std::string statuses = SectionOf(text, document.statuses);
  for (const StatusRange& range : kExitStatuses) {
    std::string named = std::to_string(range.first);
    if (range.last != range.first) {
      named += '-';
      named += std::to_string(range.last);
    }
    EXPECT_TRUE(NamesWord(statuses, named))
        << shown << " names no status " << named << " where it tells the statuses";
  }

  const std::string environment = SectionOf(text, document.environment);
  const std::set<std::string> variables = VariablesRead();
  EXPECT_TRUE(variables.contains("WINEPREFIX")) << "the sources were not read";
  for (const std::string& variable : variables)
    EXPECT_TRUE(NamesWord(environment, variable))
        << shown << " names no variable " << variable << " where it tells the environment";
}

// Each document, and where in it the options, the statuses and the
// environment are told.
const Document kDocuments[] = {
    {"ManualPage",
     "doc/datwacht.1",
     {"\n.SH OPTIONS\n", "\n.SH "},
     {"\n.SH EXIT STATUS\n", "\n.SH "},
     {"\n.SH ENVIRONMENT\n", "\n.SH "}},
    {"GermanManualPage",
     "doc/datwacht.de.1",
     {"\n.SH OPTIONEN\n", "\n.SH "},
     {"\n.SH EXIT-STATUS\n", "\n.SH "},
     {"\n.SH UMGEBUNG\n", "\n.SH "}},
    {"Readme",
     "README.md",
     {"\n### Options\n", "\n#"},
     {"\n## Exit statuses\n", "\n## "},
     {"\n### Environment\n", "\n#"}},
    {"WindowsManual",
     "doc/README-Windows.txt",
     {"\nOptionen\n---", "\n---"},
     {"\nExit-Status\n---", "\n---"},
     {"\nUmgebung\n---", "\n---"}},
    {"Help",
     nullptr,
     {"Syntax:", "Exit-Status:"},
     {"Exit-Status:", "Umgebung:"},
     {"Umgebung:", "Anleitung:"}},
};

INSTANTIATE_TEST_SUITE_P(Documents, DocumentTest, testing::ValuesIn(kDocuments),
                         [](const testing::TestParamInfo<Document>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

}  // namespace app
