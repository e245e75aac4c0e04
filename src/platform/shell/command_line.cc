#include "platform/shell/command_line.h"

namespace shell {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool EndsCommandWord(char c) {
  return IsBlank(c) || std::string_view("/\\.\"<>|+=,;").find(c) != std::string_view::npos;
}

bool EndsWord(char c) {
  return IsBlank(c) || c == '>' || c == '<' || c == '|';
}

// One word from `at`: up to a blank or a redirection outside quotes, quotes
// removed. What lies between quotes and word ends goes over in one piece.
common::Text ReadWord(std::string_view line, size_t& at) {
  common::Text word;
  bool quoted = false;
  while (at < line.size()) {
    char c = line[at];
    if (c == '"') {
      quoted = !quoted;
      ++at;
      continue;
    }
    if (!quoted && EndsWord(c)) break;
    size_t from = at;
    while (at < line.size() && line[at] != '"' && (quoted || !EndsWord(line[at]))) ++at;
    word.append(line.substr(from, at - from));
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
  size_t from = at;
  while (at < line.size() && !EndsCommandWord(line[at])) ++at;
  parsed.command.assign(line.substr(from, at - from));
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
      common::Text name = ReadWord(line, at);
      // Input is read by none of the commands here.
      if (output) {
        parsed.redirected = true;
        parsed.output = std::move(name);
        parsed.append = append;
      }
      continue;
    }
    parsed.switches.push_back(c == '/');
    parsed.arguments.push_back(ReadWord(line, at));
  }
  return parsed;
}

}  // namespace shell
