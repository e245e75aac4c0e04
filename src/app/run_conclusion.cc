#include "app/run_conclusion.h"

#include <csignal>
#include <cstdio>
#include <new>
#include <string>

#include "common/cp850.h"
#include "common/text.h"
#include "platform/console.h"
#include "platform/files/file_services.h"
#include "platform/host/host_keyboard.h"
#include "platform/run_end.h"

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
  WriteReport("Beliebige Taste zum Fortsetzen drücken"_cp850);
  WaitForKey();
  WriteReport("\r\n");
}

// The failure once more on standard error, for a user whose screen output
// went into a file: its number, message and what it concerns. On the
// terminal the report says it already.
void NameFailure(const RunTimeError& error) {
  if (ErrorOutputIsScreen()) return;
  Text line = "DATWACHT: Fehler " + std::to_string(error.number) + " (" +
              Text(RunTimeErrorMessage(error.number)) + ")";
  if (!error.concern.empty()) line += ": " + error.concern;
  if (error.number == int(RunTimeErrorNumber::kPermissionDenied) && error.concerns_state_file)
    line +=
        " - die Datei hält ein anderes Programm, wohl ein laufendes Download-Programm, offen."_cp850;
  WriteErrorLine(line);
}

// A termination signal that came before the end, or at the key prompt,
// gives the status a shell expects of a process it ended.
int StatusAfter(int status) {
  int signal_number = TerminationSignal();
  return signal_number != 0 ? 128 + signal_number : status;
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
    WriteReport("*Unterbrochen*");
    CloseEverything();
    PromptForKeyOnConsole();
    return StatusAfter(128 + SIGINT);
  } catch (const RunTimeError& error) {
    WriteReport("\r\n");
    Text line(RunTimeErrorMessage(error.number));
    line += " in Zeile Keine Zeilennummer in Modul DATWACHT an Adresse ";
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
