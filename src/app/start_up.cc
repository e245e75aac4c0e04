#include "app/start_up.h"

#include "common/cp850.h"
#include "platform/run_time_error.h"
#include "report/report_channels.h"

namespace {

constexpr std::string_view kOption = "/nokill";
constexpr std::string_view kSyntax = "Syntax: DATWACHT Part:\\Ordner [/nokill]";

void ShowBannerLine1() {
  ShowLine("DATWACHT - Checkt den Ordner von Kazaa auf defekte Dateien.");
}

void ShowBannerLine2() {
  ShowLine(Text("Freie Linux-Fassung") + ", Version " + Text(kVersionText) +
           " vom 10. Maerz 2003.");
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
    ShowLine(kSyntax);
    // The build names where its manual is: the manual page, or on Windows
    // the text beside the program.
    ShowLine(Text("Anleitung: ") + DATWACHT_MANUAL_HINT);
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
    ShowLine("ACHTUNG: Defekte Dateien werden NICHT gelöscht!"_cp850);
  } else {
    settings.DeleteMode = true;
    ShowLine("ACHTUNG: Defekte Dateien werden unwiderbringlich gelöscht!"_cp850);
  }

  size_t first = tail.find_first_not_of(' ');
  tail = first == Text::npos ? Text() : tail.substr(first);

  size_t blank = InStr(tail, " ");
  Text folder = blank > 0 ? Left(tail, blank - 1) : tail;
  Text rest = blank > 0 ? Mid(tail, blank + 1) : Text();
  if (!rest.empty()) {
    ShowLine("Kommando-Parameter " + rest + " nicht bekannt.");
    ShowLine(kSyntax);
    EndRun(1);
  }

  if (folder.empty() || folder.back() != '\\') folder += '\\';
  settings.ScanFolder = folder;
  settings.FolderDrive = Mid(folder, 2, 1) == ":" ? Left(folder, 2) : Text();
  ShowLine("Verzeichnispfad: " + settings.ScanFolder);
}
