// One command line taken apart as the interpreter reads it: the command
// word, the arguments, the redirection of its output.
#pragma once

#include <string_view>
#include <vector>

#include "common/text.h"

namespace shell {

struct CommandLine {
  common::Text command;                 // as typed: "dir", "cd", "E:"
  std::vector<common::Text> arguments;  // blanks separate, double quotes group
  // For each argument: whether it is a switch, a word that begins with "/".
  // One that begins with a quote is a name: dir "/H\"*.dat has no switch.
  std::vector<bool> switches;
  bool redirected = false;  // ">name" or ">>name"; the last one counts
  common::Text output;
  bool append = false;
  bool piped = false;  // "|": no other program here could take the output
};

// "cd..", "cd\" and "dir/w" need no blank after the command word; quotes
// are removed wherever they stand: dir "E:\KAZAA\"*.dat names E:\KAZAA\*.dat.
CommandLine ParseCommandLine(std::string_view line);

}  // namespace shell
