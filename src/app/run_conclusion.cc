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

namespace {

Text Hex4(unsigned value) {
  char digits[5];
  std::snprintf(digits, sizeof digits, "%04X", value & 0xFFFF);
  return digits;
}

// Files are closed on the way out whatever the reason; a failure to write
// them now cannot be reported any more.
void CloseEverything() {
  try {
    CloseAllFiles();
  } catch (...) {
  }
}

// A run asked to terminate does not wait for a key: whoever sent the signal
// waits for the end, and after a hangup no one is there to press one.
void PromptForKeyOnConsole() {
  if (!StandardInputIsConsole() || !StandardOutputIsConsole()) return;
  if (TerminationSignal() != 0) return;
  WriteReport("\r\n");
  WriteReport(app_text::kPressAnyKey);
  WaitForKey();
  WriteReport("\r\n");
}

// The host's reason for a failure, where the failing step knew it; the
// folder is the one that holds the name concerned.
Text CauseWords(const RunTimeError& error) {
  switch (error.cause) {
    case FailureCause::kFolderNotWritable: {
      const size_t cut = error.concern.rfind('\\');
      return Text(app_text::kCauseFolder) +
             (cut == std::string::npos ? Text() : Text(error.concern.substr(0, cut + 1)));
    }
    case FailureCause::kFileReadOnly:
      return Text(app_text::kCauseFileReadOnly);
    case FailureCause::kDiskReadOnly:
      return Text(app_text::kCauseDiskReadOnly);
    case FailureCause::kUnknown:
      break;
  }
  return Text();
}

// The failure once more on standard error, for a user whose screen output
// went into a file: its number, message and what it concerns. On the
// terminal the report says it already.
void NameFailure(const RunTimeError& error) {
  if (ErrorOutputIsScreen()) return;
  Text line = Text(app_text::kFailure) + std::to_string(error.number) +
              Text(app_text::kFailureMessage) + Text(RunTimeErrorMessage(error.number)) +
              Text(app_text::kFailureMessageEnd);
  if (!error.concern.empty()) line += Text(app_text::kConcerns) + error.concern;
  const bool held = error.number == int(RunTimeErrorNumber::kPermissionDenied);
  if (held && error.concerns_state_file) line += app_text::kHeldElsewhere;
  line += CauseWords(error);
  WriteErrorLine(line);
  // Where deleting is what failed, the way to a run that ends.
  if (held && error.concerns_state_file)
    WriteErrorLine(app_text::kAdviceHeld);
  else if (error.number == int(RunTimeErrorNumber::kPathFileAccessError) &&
           error.cause != FailureCause::kUnknown)
    WriteErrorLine(app_text::kAdviceRefused);
}

// A termination signal that came before the end, or at the key prompt,
// gives the status a shell expects of a process it ended.
int StatusAfter(int status) {
  int signal_number = TerminationSignal();
  return signal_number != 0 ? kSignalStatusBase + signal_number : status;
}

// Why the DOS world did not start, in the words of the line before the
// report.
Text RefusalLine(const WorldRefusal& refusal) {
  const Text host_path = cp850::FromUtf8(refusal.host_path);
  switch (refusal.reason) {
    case WorldRefusal::Reason::kPrefixNoFolder:
      return Text(app_text::kWinePrefix) + host_path + Text(app_text::kPrefixNoFolder);
    case WorldRefusal::Reason::kPrefixNoDrives:
      return Text(app_text::kWinePrefix) + host_path + Text(app_text::kPrefixNoDrives);
    case WorldRefusal::Reason::kStartOffDrives:
      break;
  }
  Text line = Text(app_text::kStartFolder) + host_path + Text(app_text::kOnNoDrive);
  for (char letter : refusal.drive_letters) line += {' ', letter, ':'};
  if (refusal.drive_letters.empty()) line += app_text::kNoDrives;
  return line + Text(app_text::kDrivesEnd);
}

}  // namespace

int ConcludeRun(std::exception_ptr ending) {
  FlushScreen();
  try {
    std::rethrow_exception(ending);
  } catch (const RunEnded& end) {
    CloseEverything();
    return end.status;
  } catch (const RunInterrupted&) {
    DiscardTypeAhead();
    WriteReport(app_text::kInterrupted);
    CloseEverything();
    PromptForKeyOnConsole();
    return StatusAfter(kSignalStatusBase + SIGINT);
  } catch (const WorldRefusal& refusal) {
    WriteScreenLine(RefusalLine(refusal));
    return ConcludeRun(std::make_exception_ptr(RunTimeError(refusal)));
  } catch (const RunTimeError& error) {
    WriteReport("\r\n");
    Text line(RunTimeErrorMessage(error.number));
    line += app_text::kErrorLocation;
    line += Hex4(error.segment) + ":" + Hex4(error.offset);
    WriteReport(line);
    WriteReport("\r\n");
    NameFailure(error);
    CloseEverything();
    PromptForKeyOnConsole();
    return StatusAfter(error.number);
  } catch (const std::bad_alloc&) {
    RunTimeError lack{int(RunTimeErrorNumber::kOutOfMemory), FailureSegmentOf(__builtin_FILE()), 0};
    return ConcludeRun(std::make_exception_ptr(lack));
  } catch (...) {
    // Anything else thrown is a fault of the program's own, never of its
    // input; it ends the run all the same, with its report and the log
    // whole up to then.
    RunTimeError fault{int(RunTimeErrorNumber::kInternalError), FailureSegmentOf(__builtin_FILE()),
                       0};
    return ConcludeRun(std::make_exception_ptr(fault));
  }
}
