/*
 * Tells whether the standard streams are terminals and whether the user's locale uses UTF-8, and
 * writes to output and error output through one shared loop.
 */
#include <errno.h>
#include <langinfo.h>
#include <locale.h>
#include <strings.h>
#include <unistd.h>

#include "platform/host/host_console.h"
#include "platform/host/posix_error.h"

namespace host {

bool HostInputIsTerminal() {
  return isatty(STDIN_FILENO);
}

bool HostOutputIsTerminal() {
  return isatty(STDOUT_FILENO);
}

bool HostErrorOutputIsTerminal() {
  return isatty(STDERR_FILENO);
}

bool HostTerminalTakesUtf8() {
  // A program starts in the "C" locale; without this call nl_langinfo would name that locale's
  // character set, not the user's.
  setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  return codeset && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0);
}

namespace {

HostError WriteAll(int handle, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(handle, bytes.data(), bytes.size());
    // The signal came before any byte was written, so the same bytes are tried again.
    if (written < 0 && errno == EINTR) continue;
    if (written == 0) return HostError::kDiskFull;
    if (written < 0) return LastHostError();
    // write may take only a part; the loop goes on with the rest.
    bytes.remove_prefix(size_t(written));
  }
  return HostError::kNone;
}

}  // namespace

HostError WriteHostOutput(std::string_view bytes) {
  return WriteAll(STDOUT_FILENO, bytes);
}

HostError WriteHostErrorOutput(std::string_view bytes) {
  return WriteAll(STDERR_FILENO, bytes);
}

}  // namespace host
