#include "platform/shell/command_line.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool EndsCommandWord(char c) {
  return IsBlank(c) || std::string_view("/\\.\"<>|+=,;").find(c) != std::string_view::npos;
}

// One word from `at`: up to a blank or a redirection outside quotes, quotes
// removed.
Text ReadWord(std::string_view line, size_t& at) {
  Text word;
  bool quoted = false;
  for (; at < line.size(); ++at) {
    char c = line[at];
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (!quoted && (IsBlank(c) || c == '>' || c == '<' || c == '|')) break;
    word += c;
  }
  return word;
}

void SkipBlanks(std::string_view line, size_t& at) {
  while (at < line.size() && IsBlank(line[at])) ++at;
}

}  // namespace

CommandLine ParseCommandLine(std::string_view line) {
  CommandLine parsed;
  size_t at = 0;
  SkipBlanks(line, at);
  while (at < line.size() && !EndsCommandWord(line[at])) parsed.command += line[at++];
  for (;;) {
    SkipBlanks(line, at);
    if (at >= line.size()) break;
    char c = line[at];
    if (c == '|') {
      parsed.piped = true;
      break;
    }
    if (c == '>' || c == '<') {
      bool output = c == '>';
      ++at;
      bool append = output && at < line.size() && line[at] == '>';
      if (append) ++at;
      SkipBlanks(line, at);
      Text name = ReadWord(line, at);
      // Input is read by none of the commands here.
      if (output) {
        parsed.redirected = true;
        parsed.output = std::move(name);
        parsed.append = append;
      }
      continue;
    }
    parsed.arguments.push_back(ReadWord(line, at));
  }
  return parsed;
}
