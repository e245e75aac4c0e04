// DATWACHT: checks a Kazaa download folder for broken download-state files.
#include <exception>
#include <string_view>
#include <vector>

#include "app/run_conclusion.h"
#include "app/run_sequence.h"
#include "app/start_up.h"
#include "platform/console.h"
#include "platform/dos_world.h"
#include "platform/host/host_signals.h"
#include "platform/run_time_error.h"

int main(int argc, char** argv) {
  StartConsole();
  WatchForBreak();
  try {
    // The program name is skipped, and the views point into argv, which lasts as long as the
    // process.
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    AnswerHelpOrVersion(arguments);
    RunState run;
    StartUp(run.Settings, MakeCommandTail(arguments));
    StartDosWorld();
    RunSequence(run);
    EndRun();
  } catch (...) {
    // ConcludeRun rethrows the exception to tell its kinds apart, so a RunEnded thrown above
    // arrives here like a failure.
    return ConcludeRun(std::current_exception());
  }
}
