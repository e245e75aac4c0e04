// DATWACHT: checks a Kazaa download folder for broken download-state files.
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "app/run_conclusion.h"
#include "app/run_sequence.h"
#include "app/start_up.h"
#include "platform/host/host_environment.h"
#include "platform/host/host_signals.h"
#include "platform/run_end/run_time_error.h"
#include "platform/world/console.h"
#include "platform/world/dos_world.h"

int main(int argc, char** argv) {
  StartConsole();
  WatchForBreak();
  try {
    const std::vector<std::string> words = HostCommandArguments(argc, argv);
    std::vector<std::string_view> arguments(words.begin(), words.end());
    AnswerHelpOrVersion(arguments);
    RunState run;
    StartUp(run.Settings, MakeCommandTail(arguments));
    StartDosWorld();
    RunSequence(run);
    EndRun();
  } catch (...) {
    return ConcludeRun(std::current_exception());
  }
}
