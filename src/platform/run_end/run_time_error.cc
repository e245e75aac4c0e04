#include "platform/run_end/run_time_error.h"

#include <cstring>
#include <string_view>

#include "common/cp850.h"

namespace run_end {

using common::operator""_cp850;

namespace {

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
// maintainer reads "module:line" from a report; the offset is the line. A
// number starts with the digit of the module's layer, 1 app, 2 listing and
// 5 platform, except where a number was known before the module moved or was
// listed, which it keeps. Only modules that raise are listed; a test holds
// the list to the source files both ways, so a module that is renamed, or a
// new one that raises, is not numbered from its name unnoticed.
constexpr FailureModule kModules[] = {
    {"run_sequence.cc", 0x1200},
    {"listing_reader.cc", 0x2100},
    {"command_shell.cc", 0x5100},
    {"file_table.cc", 0x5110},
    {"dos_names.cc", 0x5120},
    {"file_deletion.cc", 0x5130},
    {"file_checks.cc", 0x5140},
    {"judged_file.cc", 0x5150},
    {"judged_move.cc", 0x5160},
    {"drives.cc", 0x5170},
    {"random_files.cc", 0x5180},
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

RunTimeError RunTimeErrorAt(RunTimeErrorNumber number, const char* file, unsigned line) {
  return RunTimeError{int(number), FailureSegmentOf(file), uint16_t(line), std::string(g_concern),
                      g_concern_is_state_file};
}

void RaiseRunTimeError(RunTimeErrorNumber number, const char* file, unsigned line) {
  throw RunTimeErrorAt(number, file, line);
}

void RaiseRunTimeError(RunTimeErrorNumber number, FailureCause cause, const char* file,
                       unsigned line) {
  RunTimeError error = RunTimeErrorAt(number, file, line);
  error.cause = cause;
  throw error;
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

}  // namespace run_end
