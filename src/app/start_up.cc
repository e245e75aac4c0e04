#include "app/start_up.h"

#include "app/app_texts.h"
#include "common/cp850.h"
#include "platform/run_time_error.h"
#include "report/report_channels.h"

namespace {

constexpr std::string_view kOption = "/nokill";

void ShowBannerLine1() {
  ShowLine(app_text::kBanner);
}

void ShowBannerLine2() {
  ShowLine(Text(app_text::kEdition) + Text(app_text::kVersion) + Text(kVersionText) +
           Text(app_text::kVersionDate));
}

// Leading blanks skipped, cut at CR or NUL, a-z upper-cased.
Text ReadCommandTail(std::string_view raw) {
  size_t start = raw.find_first_not_of(' ');
  if (start == std::string_view::npos) return Text();
  size_t stop = raw.find_first_of(std::string_view("\r\0", 2), start);
  return UpperCase(raw.substr(start, stop == std::string_view::npos ? raw.npos : stop - start));
}

}  // namespace

Text MakeCommandTail(const std::vector<std::string_view>& arguments) {
  Text joined;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) joined += ' ';
    joined += arguments[i];
  }
  return cp850::FromUtf8(joined);
}

void AnswerHelpOrVersion(const std::vector<std::string_view>& arguments) {
  // Only these exact spellings: any other word keeps its old meaning as a
  // folder, so no existing command line changes.
  if (arguments.size() != 1) return;
  std::string_view only = arguments[0];
  if (only == "--help" || only == "-h" || only == "/?") {
    ShowBannerLine1();
    ShowBannerLine2();
    ShowLine(app_text::kSyntax);
    // The build names where its manual is: the manual page, or on Windows
    // the text beside the program.
    ShowLine(Text(app_text::kManual) + DATWACHT_MANUAL_HINT);
    EndRun(0);
  }
  if (only == "--version") {
    ShowBannerLine2();
    EndRun(0);
  }
}

void StartUp(RunSettings& settings, std::string_view command_tail) {
  ShowBannerLine1();
  ShowBannerLine2();

  Text tail = ReadCommandTail(command_tail);
  size_t option = InStr(LowerCase(tail), kOption);
  if (option > 0) {
    tail = Left(tail, option - 1) + Mid(tail, option + kOption.size());
    settings.DeleteMode = false;
    ShowLine(app_text::kKeepsDefective);
  } else {
    settings.DeleteMode = true;
    ShowLine(app_text::kDeletesDefective);
  }

  size_t first = tail.find_first_not_of(' ');
  tail = first == Text::npos ? Text() : tail.substr(first);

  size_t blank = InStr(tail, " ");
  Text folder = blank > 0 ? Left(tail, blank - 1) : tail;
  Text rest = blank > 0 ? Mid(tail, blank + 1) : Text();
  if (!rest.empty()) {
    ShowLine(Text(app_text::kUnknownParameter) + rest + Text(app_text::kNotKnown));
    ShowLine(app_text::kSyntax);
    EndRun(1);
  }

  if (folder.empty() || folder.back() != '\\') folder += '\\';
  settings.ScanFolder = folder;
  settings.FolderDrive = Mid(folder, 2, 1) == ":" ? Left(folder, 2) : Text();
  ShowLine(Text(app_text::kScanFolder) + settings.ScanFolder);
}
