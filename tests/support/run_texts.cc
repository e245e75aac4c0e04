/*
 * Builds the texts a test expects and brings a run's real output into a form that compares with
 * them. Lines and Report end their text in CR LF, and SplitLines and LogBody cut at that same
 * pair. Report already carries the mask that MaskAddress puts over real addresses, so the two
 * match character for character. Both summaries share their count lines and total and differ only
 * in empty lines.
 */
#include "support/run_texts.h"

#include <filesystem>

#include "common/text.h"
#include "support/temp_world.h"
#ifndef _WIN32
#include "support/wine_mode.h"
#endif

namespace {

// A # in the shape takes one decimal digit, other characters only themselves; the lengths are
// compared first, so one index serves both texts.
bool HasShape(std::string_view text, std::string_view shape) {
  if (text.size() != shape.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    bool digit = text[i] >= '0' && text[i] <= '9';
    if (shape[i] == '#' ? !digit : shape[i] != text[i]) return false;
  }
  return true;
}

}  // namespace

std::string BannerLine2() {
#ifdef _WIN32
  const bool windows_build = true;
#else
  const bool windows_build = UnderWine();
#endif
  return std::string(windows_build ? "Freie Windows-Fassung" : "Freie Linux-Fassung") +
         ", Version 1.03 vom 10. Maerz 2003.";
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string Report(std::string_view message) {
  return "\r\n" + std::string(message) +
         " in Zeile Keine Zeilennummer in Modul DATWACHT an Adresse ####:####\r\n";
}

std::string MaskAddress(std::string output) {
  const std::string_view kAt = "an Adresse ";
  for (size_t at = output.find(kAt); at != std::string::npos; at = output.find(kAt, at + 1)) {
    size_t address = at + kAt.size();
    // The size check keeps the colon's index and the nine replaced characters inside the text: "an
    // Adresse 1A2B:0042" becomes "an Adresse ####:####".
    if (output.size() >= address + 9 && output[address + 4] == ':')
      output.replace(address, 9, "####:####");
  }
  return output;
}

std::string LogBody(const std::string& host_log) {
  if (!TempWorld::Exists(host_log)) return "no log";
  std::string log = TempWorld::ReadFile(host_log);
  size_t end = log.find("\r\n");
  // A log with no CR LF at all counts as a bad header too; the whole log is returned, so that a
  // failed comparison shows it.
  if (end == std::string::npos ||
      !HasShape(log.substr(0, end), "Logfile DATWACHT 1.03 am ##-##-#### um ##:##:##"))
    return "bad header: " + log;
  return log.substr(end + 2);
}

std::string LogIn(const std::string& host_dir) {
  // The folder is read in no fixed order: of two names that differ only in case, either may be
  // taken.
  for (const auto& entry : std::filesystem::directory_iterator(host_dir))
    if (common::LowerCase(entry.path().filename().string()) == "datwacht.log")
      return TempWorld::ReadFile(entry.path().string());
  return "(no log)";
}

std::string Count(const std::string& label, int count) {
  return label + " " + std::to_string(count) + "  Dateien.";
}

namespace {

std::vector<std::string> CountLines(const SummaryCounts& counts) {
  return {Count("Defekt:", counts.defective), Count("Pfad:", counts.other), Count("OK:", counts.ok),
          Count("NoFile:", counts.no_file)};
}

std::string TotalLine(const SummaryCounts& counts) {
  return Count("Zusammen", counts.defective + counts.other + counts.ok + counts.no_file);
}

}  // namespace

std::vector<std::string> ScreenSummary(const SummaryCounts& counts) {
  std::vector<std::string> lines = {"", "Zusammenfassung:"};
  for (std::string& line : CountLines(counts)) lines.push_back(std::move(line));
  lines.push_back(TotalLine(counts));
  return lines;
}

std::vector<std::string> LogSummary(const SummaryCounts& counts) {
  std::vector<std::string> lines = {"", "Zusammenfassung:", ""};
  for (std::string& line : CountLines(counts)) lines.push_back(std::move(line));
  lines.push_back("");
  lines.push_back(TotalLine(counts));
  return lines;
}

// "a" with CR LF gives one line, not a second empty one; a CR LF alone gives one empty line, and
// empty text gives none.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    size_t end = text.find("\r\n");
    lines.emplace_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 2);
  }
  return lines;
}
