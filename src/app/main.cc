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
  world::StartConsole();
  host::WatchForBreak();
  try {
    const std::vector<std::string> words = host::HostCommandArguments(argc, argv);
    // These views borrow the characters held in words, so words has to stay alive and unchanged as
    // long as arguments is in use.
    std::vector<std::string_view> arguments(words.begin(), words.end());
    app::AnswerHelpOrVersion(arguments);
    common::RunState run;
    app::StartUp(run.Settings, app::MakeCommandTail(arguments));
    world::StartDosWorld();
    app::RunSequence(run);
    run_end::EndRun();
  } catch (...) {
    // ConcludeRun takes ordinary ends as well as failures: a RunEnded yields just its own status,
    // while the other exceptions get a report or a word on the screen first.
    return app::ConcludeRun(std::current_exception());
  }
}
