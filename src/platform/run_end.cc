#include "platform/run_end.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <string_view>

#include "common/cp850.h"

namespace {

std::atomic<bool> g_break{false};
std::atomic<bool> g_in_command{false};
std::atomic<bool> g_command_break{false};
std::atomic<int> g_termination{0};
std::string_view g_concern;
bool g_concern_is_state_file = false;

struct MessageEntry {
  RunTimeErrorNumber number;
  std::string_view text;
};

constexpr MessageEntry kMessages[] = {
    {RunTimeErrorNumber::kSyntaxError, "Syntaxfehler"_cp850},
    {RunTimeErrorNumber::kReturnWithoutGosub, "RETURN ohne GOSUB"_cp850},
    {RunTimeErrorNumber::kOutOfData, "Außerhalb von DATA"_cp850},
    {RunTimeErrorNumber::kIllegalFunctionCall, "Unzulässiger Funktionsaufruf"_cp850},
    {RunTimeErrorNumber::kOverflow, "Überlauf"_cp850},
    {RunTimeErrorNumber::kOutOfMemory, "Speicherkapazität reicht nicht aus"_cp850},
    {RunTimeErrorNumber::kSubscriptOutOfRange, "Index außerhalb des Bereichs"_cp850},
    {RunTimeErrorNumber::kDuplicateDefinition, "Doppelte Definition"_cp850},
    {RunTimeErrorNumber::kDivisionByZero, "Division durch Null"_cp850},
    {RunTimeErrorNumber::kTypeMismatch, "Unverträgliche Datentypen"_cp850},
    {RunTimeErrorNumber::kOutOfStringSpace, "Platz für Zeichenkette nicht ausreichend"_cp850},
    {RunTimeErrorNumber::kStringFormulaTooComplex, "Zeichenkettenformel zu umfangreich"_cp850},
    {RunTimeErrorNumber::kNoResume, "RESUME fehlt"_cp850},
    {RunTimeErrorNumber::kResumeWithoutError, "RESUME ohne Fehler"_cp850},
    {RunTimeErrorNumber::kDeviceTimeout, "Laufzeitfehler am Gerät"_cp850},
    {RunTimeErrorNumber::kDeviceFault, "Gerätefehler"_cp850},
    {RunTimeErrorNumber::kOutOfPaper, "Papier zu Ende"_cp850},
    {RunTimeErrorNumber::kCaseElseExpected, "CASE ELSE erwartet"_cp850},
    {RunTimeErrorNumber::kVariableRequired, "Variable erforderlich"_cp850},
    {RunTimeErrorNumber::kFieldOverflow, "FIELD Überlauf"_cp850},
    {RunTimeErrorNumber::kInternalError, "Interner Fehler"_cp850},
    {RunTimeErrorNumber::kBadFileNameOrNumber, "Falscher Dateiname oder Dateinummer"_cp850},
    {RunTimeErrorNumber::kFileNotFound, "Datei nicht gefunden"_cp850},
    {RunTimeErrorNumber::kBadFileMode, "Falscher Dateimodus"_cp850},
    {RunTimeErrorNumber::kFileAlreadyOpen, "Datei bereits geöffnet"_cp850},
    {RunTimeErrorNumber::kFieldStatementActive, "FIELD-Anweisung aktiv"_cp850},
    {RunTimeErrorNumber::kDeviceIoError, "Geräte-E/A-Fehler"_cp850},
    {RunTimeErrorNumber::kFileAlreadyExists, "Datei existiert bereits"_cp850},
    {RunTimeErrorNumber::kBadRecordLength, "Falsche Satzlänge"_cp850},
    {RunTimeErrorNumber::kDiskFull, "Diskette/Festplatte voll"_cp850},
    {RunTimeErrorNumber::kInputPastEndOfFile, "Eingabe nach Dateiende"_cp850},
    {RunTimeErrorNumber::kBadRecordNumber, "Falsche Datensatznummer"_cp850},
    {RunTimeErrorNumber::kBadFileName, "Unzulässiger Dateiname"_cp850},
    {RunTimeErrorNumber::kTooManyFiles, "Zu viele Dateien"_cp850},
    {RunTimeErrorNumber::kDeviceUnavailable, "Gerät nicht verfügbar"_cp850},
    {RunTimeErrorNumber::kCommunicationBufferOverflow, "Überlauf des Kommunikationspuffers"_cp850},
    {RunTimeErrorNumber::kPermissionDenied, "Zugriff nicht gestattet"_cp850},
    {RunTimeErrorNumber::kDiskNotReady, "Diskette nicht bereit"_cp850},
    {RunTimeErrorNumber::kDiskMediaError, "Datenträgerfehler"_cp850},
    {RunTimeErrorNumber::kFeatureUnavailable, "Erweiterte Eigenschaft nicht verfügbar"_cp850},
    {RunTimeErrorNumber::kRenameAcrossDisks, "Umbenennen zwischen Disketten/Festplatte"_cp850},
    {RunTimeErrorNumber::kPathFileAccessError, "Pfad-/Datei-Zugriffsfehler"_cp850},
    {RunTimeErrorNumber::kPathNotFound, "Pfad nicht gefunden"_cp850},
    {RunTimeErrorNumber::kUnprintableError, "Fehler kann nicht ausgegeben werden"_cp850},
};

// The segment of an address names the module that raised the error, so a
// maintainer reads "module:line" from a report; the offset is the line. The
// first digit is the layer: 1 app, 2 listing, 3 statefile, 4 report,
// 5 platform. A test holds this list to the source files, so a module that
// is renamed, or a new one that raises, is not numbered from its name
// unnoticed.
constexpr FailureModule kModules[] = {
    {"start_up.cc", 0x1100},
    {"run_sequence.cc", 0x1200},
    {"listing_reader.cc", 0x2100},
    {"trailer_reader.cc", 0x3100},
    {"classification.cc", 0x3200},
    {"path_list.cc", 0x3210},
    {"report_channels.cc", 0x4100},
    {"log_file.cc", 0x4110},
    {"path_repair.cc", 0x4200},
    {"command_shell.cc", 0x5100},
    {"file_services.cc", 0x5110},
    {"dos_world.cc", 0x5120},
    // Lack of memory and a fault of the program's own are reported where
    // the run concludes, still under the number of the module that once did
    // it.
    {"run_conclusion.cc", 0x5200},
    // These keep the numbers their names gave them before they were listed.
    {"console.cc", 0xF231},
    {"drive_map.cc", 0xDDE1},
    {"run_lock.cc", 0x8FB5},
};

}  // namespace

std::string_view RunTimeErrorMessage(int number) {
  for (const MessageEntry& entry : kMessages)
    if (int(entry.number) == number) return entry.text;
  return RunTimeErrorMessage(int(RunTimeErrorNumber::kUnprintableError));
}

uint16_t FailureSegmentOf(const char* path) {
  const char* base = std::strrchr(path, '/');
  base = base ? base + 1 : path;
  for (const FailureModule& module : kModules)
    if (std::strcmp(module.file, base) == 0) return module.segment;
  uint16_t hash = 0x5A5A;
  for (const char* c = base; *c; ++c) hash = uint16_t(hash * 31 + uint8_t(*c));
  return hash;
}

std::span<const FailureModule> FailureModules() {
  return kModules;
}

void RaiseRunTimeError(RunTimeErrorNumber number, const char* file, unsigned line) {
  throw RunTimeError{int(number), FailureSegmentOf(file), uint16_t(line), std::string(g_concern),
                     g_concern_is_state_file};
}

ConcernedName::ConcernedName(std::string_view dos_name, bool state_file)
    : saved_name_(g_concern), saved_state_file_(g_concern_is_state_file) {
  g_concern = dos_name;
  g_concern_is_state_file = state_file;
}

ConcernedName::~ConcernedName() {
  g_concern = saved_name_;
  g_concern_is_state_file = saved_state_file_;
}

void EndRun(int status) {
  throw RunEnded{status};
}

// A break during a command also stops the command, and the run ends at its
// next check all the same: nothing is judged on a listing cut short. Every
// signal the host hands over but Ctrl+C's asks the process to end.
void RequestBreak(int signal_number) {
  if (signal_number != SIGINT) g_termination.store(signal_number);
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

bool BreakPending() {
  return g_break.load(std::memory_order_relaxed);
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
