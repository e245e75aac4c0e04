// Start-up on arbitrary command tails: it either ends with status 1 (the
// syntax line, or a /move: without its folder), or leaves a host folder for
// later, or a scan folder that ends in "\", holds no a-z, does not begin
// with "/" (a switch) and holds a blank only where the tail quoted it; a
// test run deletes nothing, and a /move: folder, if any, is of the same form
// but for the quotes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/start_up.h"
#include "platform/run_end/run_time_error.h"
#include "platform/world/console.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string screen, errors;
  world::CaptureScreen(&screen);
  world::CaptureErrorOutput(&errors);
  common::RunSettings run;
  bool ended = false;
  try {
    app::StartUp(run, std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const run_end::RunEnded& end) {
    ended = end.status == 1;
    if (!ended) abort();
  }
  world::CaptureErrorOutput(nullptr);
  world::CaptureScreen(nullptr);
  if (ended) {
    if (errors.empty() || !screen.ends_with(errors)) abort();
    return 0;
  }
  // A host folder's DOS folder is found once the drives are known.
  if (!run.HostFolder.empty()) {
    if (!run.ScanFolder.empty()) abort();
    return 0;
  }
  const common::Text& folder = run.ScanFolder;
  if (folder.empty() || folder.back() != '\\') abort();
  const bool quoted = std::string_view(reinterpret_cast<const char*>(data), size).find('"') !=
                      std::string_view::npos;
  for (char c : folder)
    if ((c == ' ' && !quoted) || (c >= 'a' && c <= 'z')) abort();
  if (folder.starts_with('/')) abort();
  // A refused command line names it on standard error; a run that goes on
  // says nothing there.
  if (!errors.empty()) abort();
  if (!run.FolderDrive.empty() && run.FolderDrive != folder.substr(0, 2)) abort();
  if (run.TestRun && run.DeleteMode) abort();
  const common::Text& quarantine = run.MoveFolder;
  if (!quarantine.empty()) {
    if (quarantine.back() != '\\') abort();
    for (char c : quarantine)
      if (c == ' ' || (c >= 'a' && c <= 'z')) abort();
  }
  // An option the start-up took leaves no trace of itself in the folder.
  if (common::LowerCase(folder).find("/test") != common::Text::npos && !run.TestRun) abort();
  return 0;
}
