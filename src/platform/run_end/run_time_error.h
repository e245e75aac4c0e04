// How a run ends from inside: a run-time error, raised where it happens from
// any layer, or the normal end. This module uses no other part of the
// program; the application turns the ending into the German report and the
// exit status (ConcludeRun).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace run_end {

// The run-time errors of the DOS runtime whose reports the program gives,
// named as that runtime's manual names them. Each has its German message
// (RunTimeErrorMessage); the number is also the exit status.
enum class RunTimeErrorNumber : int {
  kSyntaxError = 2,
  kReturnWithoutGosub = 3,
  kOutOfData = 4,
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kSubscriptOutOfRange = 9,
  kDuplicateDefinition = 10,
  kDivisionByZero = 11,
  kTypeMismatch = 13,
  kOutOfStringSpace = 14,
  kStringFormulaTooComplex = 16,
  kNoResume = 19,
  kResumeWithoutError = 20,
  kDeviceTimeout = 24,
  kDeviceFault = 25,
  kOutOfPaper = 27,
  kCaseElseExpected = 39,
  kVariableRequired = 40,
  kFieldOverflow = 50,
  kInternalError = 51,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kFieldStatementActive = 56,
  kDeviceIoError = 57,
  kFileAlreadyExists = 58,
  kBadRecordLength = 59,
  kDiskFull = 61,
  kInputPastEndOfFile = 62,
  kBadRecordNumber = 63,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kCommunicationBufferOverflow = 69,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kFeatureUnavailable = 73,
  kRenameAcrossDisks = 74,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
  kUnprintableError = 255,
};

// What on the host caused a failure, where the step that failed knows it;
// standard error names it after the failure.
enum class FailureCause : uint8_t {
  kUnknown,
  kFolderNotWritable,  // no right to change the folder's entries
  kFileReadOnly,
  kDiskReadOnly,
};

struct RunTimeError {
  int number;  // as reported and as exit status
  // Where it was raised, shown as the address "SSSS:OOOO".
  uint16_t segment;
  uint16_t offset;
  // The DOS name of the file or folder the failing step worked on; empty
  // when none was named (ConcernedName).
  std::string concern = {};
  // The concern is a download-state file, which a client may hold.
  bool concerns_state_file = false;
  FailureCause cause = FailureCause::kUnknown;
};
struct RunEnded {
  int status;
};

// Ends the run with the report of error `number`; the address names the
// module and line of the caller.
[[noreturn]] void RaiseRunTimeError(RunTimeErrorNumber number, const char* file = __builtin_FILE(),
                                    unsigned line = __builtin_LINE());
// As RaiseRunTimeError, with what caused it.
[[noreturn]] void RaiseRunTimeError(RunTimeErrorNumber number, FailureCause cause,
                                    const char* file = __builtin_FILE(),
                                    unsigned line = __builtin_LINE());
// The error as RaiseRunTimeError would raise it there, for an exception that
// carries more.
RunTimeError RunTimeErrorAt(RunTimeErrorNumber number, const char* file = __builtin_FILE(),
                            unsigned line = __builtin_LINE());
// While one lives, a run-time error raised names `dos_name` as the file or
// folder it concerns; `state_file`: a download-state file. The name must
// outlive it. The one before is named again when it ends.
class ConcernedName {
 public:
  explicit ConcernedName(std::string_view dos_name, bool state_file = false);
  ~ConcernedName();
  ConcernedName(const ConcernedName&) = delete;
  ConcernedName& operator=(const ConcernedName&) = delete;

 private:
  std::string_view saved_name_;
  bool saved_state_file_;
};

// The normal end: files closed, no text. Status 1 is the syntax line's.
[[noreturn]] void EndRun(int status = 0);

// The message of a run-time error number, in code page 850; a number
// without one gets that of 255.
std::string_view RunTimeErrorMessage(int number);

// The segment of a failure address names the module that raised it, found
// by the base name of its source file (`path`, as __builtin_FILE gives it).
// A module missing from the list gets a stable number from its name.
uint16_t FailureSegmentOf(const char* path);
struct FailureModule {
  const char* file;
  uint16_t segment;
};
// Every listed module, for the test that holds the list to the source files.
std::span<const FailureModule> FailureModules();

}  // namespace run_end
