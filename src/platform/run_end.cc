#include "platform/run_end.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

#include "common/cp850.h"
#include "common/text.h"
#include "platform/console.h"
#include "platform/files/file_services.h"
#include "platform/keyboard.h"

namespace {

std::atomic<bool> g_break{false};
std::atomic<bool> g_in_command{false};
std::atomic<bool> g_command_break{false};
std::atomic<int> g_termination{0};

void OnInterrupt(int signal_number) {
  RequestBreak(signal_number);
}

struct MessageEntry {
  int number;
  std::string_view text;
};

constexpr MessageEntry kMessages[] = {
    {2, "Syntaxfehler"_cp850},
    {3, "RETURN ohne GOSUB"_cp850},
    {4, "Außerhalb von DATA"_cp850},
    {5, "Unzulässiger Funktionsaufruf"_cp850},
    {6, "Überlauf"_cp850},
    {7, "Speicherkapazität reicht nicht aus"_cp850},
    {9, "Index außerhalb des Bereichs"_cp850},
    {10, "Doppelte Definition"_cp850},
    {11, "Division durch Null"_cp850},
    {13, "Unverträgliche Datentypen"_cp850},
    {14, "Platz für Zeichenkette nicht ausreichend"_cp850},
    {16, "Zeichenkettenformel zu umfangreich"_cp850},
    {19, "RESUME fehlt"_cp850},
    {20, "RESUME ohne Fehler"_cp850},
    {24, "Laufzeitfehler am Gerät"_cp850},
    {25, "Gerätefehler"_cp850},
    {27, "Papier zu Ende"_cp850},
    {39, "CASE ELSE erwartet"_cp850},
    {40, "Variable erforderlich"_cp850},
    {50, "FIELD Überlauf"_cp850},
    {51, "Interner Fehler"_cp850},
    {52, "Falscher Dateiname oder Dateinummer"_cp850},
    {53, "Datei nicht gefunden"_cp850},
    {54, "Falscher Dateimodus"_cp850},
    {55, "Datei bereits geöffnet"_cp850},
    {56, "FIELD-Anweisung aktiv"_cp850},
    {57, "Geräte-E/A-Fehler"_cp850},
    {58, "Datei existiert bereits"_cp850},
    {59, "Falsche Satzlänge"_cp850},
    {61, "Diskette/Festplatte voll"_cp850},
    {62, "Eingabe nach Dateiende"_cp850},
    {63, "Falsche Datensatznummer"_cp850},
    {64, "Unzulässiger Dateiname"_cp850},
    {67, "Zu viele Dateien"_cp850},
    {68, "Gerät nicht verfügbar"_cp850},
    {69, "Überlauf des Kommunikationspuffers"_cp850},
    {70, "Zugriff nicht gestattet"_cp850},
    {71, "Diskette nicht bereit"_cp850},
    {72, "Datenträgerfehler"_cp850},
    {73, "Erweiterte Eigenschaft nicht verfügbar"_cp850},
    {74, "Umbenennen zwischen Disketten/Festplatte"_cp850},
    {75, "Pfad-/Datei-Zugriffsfehler"_cp850},
    {76, "Pfad nicht gefunden"_cp850},
    {255, "Fehler kann nicht ausgegeben werden"_cp850},
};

// The segment of an address names the module that raised the error, so a
// maintainer reads "module:line" from a report; the offset is the line.
struct ModuleSegment {
  const char* file;
  uint16_t segment;
};
constexpr ModuleSegment kModules[] = {
    {"start_up.cc", 0x1100},        {"run_sequence.cc", 0x1200},   {"listing_reader.cc", 0x2100},
    {"trailer_reader.cc", 0x3100},  {"classification.cc", 0x3200}, {"path_list.cc", 0x3210},
    {"report_channels.cc", 0x4100}, {"log_file.cc", 0x4110},       {"path_repair.cc", 0x4200},
    {"command_shell.cc", 0x5100},   {"file_services.cc", 0x5110},  {"dos_world.cc", 0x5120},
    {"run_end.cc", 0x5200},
};

uint16_t SegmentOf(const char* path) {
  const char* base = std::strrchr(path, '/');
  base = base ? base + 1 : path;
  for (const ModuleSegment& module : kModules)
    if (std::strcmp(module.file, base) == 0) return module.segment;
  // Any other module: a stable number from its name.
  uint16_t hash = 0x5A5A;
  for (const char* c = base; *c; ++c) hash = uint16_t(hash * 31 + uint8_t(*c));
  return hash;
}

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

// A termination signal that came before the end, or at the key prompt,
// gives the status a shell expects of a process it ended.
int StatusAfter(int status) {
  int signal_number = TerminationSignal();
  return signal_number != 0 ? 128 + signal_number : status;
}

}  // namespace

std::string_view RunTimeErrorMessage(int number) {
  for (const MessageEntry& entry : kMessages)
    if (entry.number == number) return entry.text;
  return RunTimeErrorMessage(255);
}

void RaiseRunTimeError(int number, const char* file, unsigned line) {
  throw RunTimeError{number, SegmentOf(file), uint16_t(line)};
}

void EndRun(int status) {
  throw RunEnded{status};
}

// A break during a command also stops the command, and the run ends at its
// next check all the same: nothing is judged on a listing cut short.
void RequestBreak(int signal_number) {
  if (signal_number == SIGTERM || signal_number == SIGHUP) g_termination.store(signal_number);
  if (g_in_command.load()) g_command_break.store(true);
  g_break.store(true);
}

int TerminationSignal() {
  return g_termination.load();
}

// A break is rare and the check runs many times per file: it looks at the
// flag before it takes it, and a command's flags need no full fences.
void BreakCheck() {
  if (g_break.load(std::memory_order_relaxed) && g_break.exchange(false)) throw RunInterrupted{};
}

void WatchForBreak() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  // A closed pipe on standard output or a file size limit must not kill the
  // run: the failed write ends it with its report. Another program's open
  // of a file held for its deletion waits for it, and kills nothing.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  signal(SIGIO, SIG_IGN);
}

void EnterCommand() {
  g_command_break.store(false, std::memory_order_relaxed);
  g_in_command.store(true, std::memory_order_release);
}

void LeaveCommand() {
  g_in_command.store(false, std::memory_order_relaxed);
  g_command_break.store(false, std::memory_order_release);
}

bool CommandBreakRequested() {
  return g_command_break.load();
}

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
    CloseEverything();
    PromptForKeyOnConsole();
    return StatusAfter(error.number);
  } catch (const std::bad_alloc&) {
    return ConcludeRun(std::make_exception_ptr(RunTimeError{7, 0x5200, 0}));
  }
}
