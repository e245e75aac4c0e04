#include "app/run_conclusion.h"

#include <csignal>
#include <cstdio>
#include <new>
#include <string>

#include "app/app_texts.h"
#include "app/command_interface.h"
#include "common/cp850.h"
#include "common/text.h"
#include "platform/files/file_table.h"
#include "platform/host/host_keyboard.h"
#include "platform/run_end/break_flag.h"
#include "platform/run_end/run_time_error.h"
#include "platform/world/console.h"
#include "platform/world/world_refusal.h"

namespace app {

namespace {

common::Text Hex4(unsigned value) {
  char digits[5];
  std::snprintf(digits, sizeof digits, "%04X", value & 0xFFFF);
  return digits;
}

// Files are closed on the way out whatever the reason; a failure to write
// them now cannot be reported any more.
void CloseEverything() {
  try {
    files::CloseAllFiles();
  } catch (...) {
  }
}

// A run asked to terminate does not wait for a key: whoever sent the signal
// waits for the end, and after a hangup no one is there to press one.
void PromptForKeyOnConsole() {
  if (!world::StandardInputIsConsole() || !world::StandardOutputIsConsole()) return;
  if (run_end::TerminationSignal() != 0) return;
  world::WriteReport("\r\n");
  world::WriteReport(text::kPressAnyKey);
  host::WaitForKey();
  world::WriteReport("\r\n");
}

// The host's reason for a failure, where the failing step knew it; the
// folder is the one that holds the name concerned.
common::Text CauseWords(const run_end::RunTimeError& error) {
  switch (error.cause) {
    case run_end::FailureCause::kFolderNotWritable: {
      const size_t cut = error.concern.rfind('\\');
      return common::Text(text::kCauseFolder) +
             (cut == std::string::npos ? common::Text()
                                       : common::Text(error.concern.substr(0, cut + 1)));
    }
    case run_end::FailureCause::kFileReadOnly:
      return common::Text(text::kCauseFileReadOnly);
    case run_end::FailureCause::kDiskReadOnly:
      return common::Text(text::kCauseDiskReadOnly);
    case run_end::FailureCause::kUnknown:
      break;
  }
  return common::Text();
}

// The failure once more on standard error, for a user whose screen output
// went into a file: its number, message and what it concerns. On the
// terminal the report says it already.
void NameFailure(const run_end::RunTimeError& error) {
  if (world::ErrorOutputIsScreen()) return;
  common::Text line = common::Text(text::kFailure) + std::to_string(error.number) +
                      common::Text(text::kFailureMessage) +
                      common::Text(run_end::RunTimeErrorMessage(error.number)) +
                      common::Text(text::kFailureMessageEnd);
  if (!error.concern.empty()) line += common::Text(text::kConcerns) + error.concern;
  const bool held = error.number == int(run_end::RunTimeErrorNumber::kPermissionDenied);
  if (held && error.concerns_state_file) line += text::kHeldElsewhere;
  line += CauseWords(error);
  world::WriteErrorLine(line);
  // Where deleting is what failed, the way to a run that ends.
  if (held && error.concerns_state_file)
    world::WriteErrorLine(text::kAdviceHeld);
  else if (error.number == int(run_end::RunTimeErrorNumber::kPathFileAccessError) &&
           error.cause != run_end::FailureCause::kUnknown)
    world::WriteErrorLine(text::kAdviceRefused);
}

// A termination signal that came before the end, or at the key prompt,
// gives the status a shell expects of a process it ended.
int StatusAfter(int status) {
  int signal_number = run_end::TerminationSignal();
  return signal_number != 0 ? kSignalStatusBase + signal_number : status;
}

// Why the DOS world did not start, in the words of the line before the
// report.
common::Text RefusalLine(const world::WorldRefusal& refusal) {
  const common::Text host_path = common::cp850::FromUtf8(refusal.host_path);
  switch (refusal.reason) {
    case world::WorldRefusal::Reason::kPrefixNoFolder:
      return common::Text(text::kWinePrefix) + host_path + common::Text(text::kPrefixNoFolder);
    case world::WorldRefusal::Reason::kPrefixNoDrives:
      return common::Text(text::kWinePrefix) + host_path + common::Text(text::kPrefixNoDrives);
    case world::WorldRefusal::Reason::kStartOffDrives:
      break;
  }
  common::Text line = common::Text(text::kStartFolder) + host_path + common::Text(text::kOnNoDrive);
  for (char letter : refusal.drive_letters) line += {' ', letter, ':'};
  if (refusal.drive_letters.empty()) line += text::kNoDrives;
  return line + common::Text(text::kDrivesEnd);
}

}  // namespace

int ConcludeRun(std::exception_ptr ending) {
  world::FlushScreen();
  try {
    std::rethrow_exception(ending);
  } catch (const run_end::RunEnded& end) {
    CloseEverything();
    return end.status;
  } catch (const run_end::RunInterrupted&) {
    host::DiscardTypeAhead();
    world::WriteReport(text::kInterrupted);
    CloseEverything();
    PromptForKeyOnConsole();
    return StatusAfter(kSignalStatusBase + SIGINT);
  } catch (const world::WorldRefusal& refusal) {
    world::WriteScreenLine(RefusalLine(refusal));
    return ConcludeRun(std::make_exception_ptr(run_end::RunTimeError(refusal)));
  } catch (const run_end::RunTimeError& error) {
    world::WriteReport("\r\n");
    common::Text line(run_end::RunTimeErrorMessage(error.number));
    line += text::kErrorLocation;
    line += Hex4(error.segment) + ":" + Hex4(error.offset);
    world::WriteReport(line);
    world::WriteReport("\r\n");
    NameFailure(error);
    CloseEverything();
    PromptForKeyOnConsole();
    return StatusAfter(error.number);
  } catch (const std::bad_alloc&) {
    run_end::RunTimeError lack{int(run_end::RunTimeErrorNumber::kOutOfMemory),
                               run_end::FailureSegmentOf(__builtin_FILE()), 0};
    return ConcludeRun(std::make_exception_ptr(lack));
  } catch (...) {
    // Anything else thrown is a fault of the program's own, never of its
    // input; it ends the run all the same, with its report and the log
    // whole up to then.
    run_end::RunTimeError fault{int(run_end::RunTimeErrorNumber::kInternalError),
                                run_end::FailureSegmentOf(__builtin_FILE()), 0};
    return ConcludeRun(std::make_exception_ptr(fault));
  }
}

}  // namespace app
