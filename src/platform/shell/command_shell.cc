#include "platform/shell/command_shell.h"

#include "platform/run_end.h"

namespace {
std::vector<Text>* g_record = nullptr;
}

void CommandShell(const Text& line) {
  BreakCheck();
  if (line.size() > 124) RaiseRunTimeError(5);
  if (g_record) g_record->push_back(line);
}

void RecordCommands(std::vector<Text>* sink) { g_record = sink; }
