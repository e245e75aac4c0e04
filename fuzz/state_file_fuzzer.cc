// The trailer reader and the classification on arbitrary file bytes. The
// reading is compared with a byte-at-a-time scan written straight from the
// trailer layout; the verdict's line, count, path list entry and deletion are
// checked against that reading, on the screen and in the log, where no
// control byte may pass but the CR LF line ends; no file is deleted without
// a marker.
//
// Input: one flag byte (delete mode, terminal screen, read-only file, scan
// folder), one length byte and that many bytes of long name, then the file.
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/verdict_actions.h"
#include "common/cp850.h"
#include "common/text.h"
#include "memory_folder.h"
#include "platform/files/file_table.h"
#include "platform/files/random_files.h"
#include "platform/run_end/run_time_error.h"
#include "platform/shell/command_shell.h"
#include "platform/world/console.h"
#include "platform/world/dos_world.h"
#include "reference_reading.h"
#include "report/log_file.h"
#include "statefile/classification.h"
#include "statefile/trailer_reader.h"
#include "support/temp_world.h"

using common::operator""_cp850;

namespace {

#define REQUIRE(condition) \
  if (!(condition)) Fail(#condition, __LINE__)

[[noreturn]] void Fail(const char* what, int line) {
  world::CaptureScreen(nullptr);
  fprintf(stderr, "state_file_fuzzer:%d: %s\n", line, what);
  abort();
}

const common::Text kScanFolders[8] = {
    "E:\\KAZAA\\",
    "\\",
    "E:\\",
    "C:\\",
    "E:\\KAZAA\\INCOMING\\",
    "D:\\A\\",
    common::Text("E:\\") + common::Text("MÜLL\\"_cp850),
    "E:\\A VERY\\LONG\\FOLDER\\NAME\\THAT\\GOES\\ON\\AND\\ON\\FOR\\SEVENTY\\BYTES\\",
};

bool SameReading(const statefile::TrailerReading& a, const statefile::TrailerReading& b) {
  return a.WindowStart == b.WindowStart && a.TailWindow == b.TailWindow &&
         a.SignaturePresent == b.SignaturePresent && a.MarkerPosition == b.MarkerPosition &&
         a.StoredPath == b.StoredPath && a.PathPosition == b.PathPosition &&
         a.StoredPrefix == b.StoredPrefix && a.RelativeName == b.RelativeName;
}

// What a redirected screen and the log make of a line: every control byte
// inside it is "?", and only the line end is CR LF.
std::string Masked(const std::string& line) {
  std::string out;
  for (char c : line) out += (static_cast<unsigned char>(c) < 32 || c == 127) ? '?' : c;
  return out + "\r\n";
}

// No control byte but the CR LF that ends each line.
bool OnlyOwnLineEnds(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      continue;
    }
    if (c < 32 || c == 127) return false;
  }
  return true;
}

// A terminal must never receive a byte that steers it: no C0 control but the
// line feed, no DEL, no C1 control in its UTF-8 form.
bool SafeForTerminal(const std::string& shown) {
  for (size_t i = 0; i < shown.size(); ++i) {
    unsigned char c = shown[i];
    if ((c < 32 && c != '\n') || c == 127) return false;
    if (c == 0xC2 && i + 1 < shown.size() && (unsigned char)shown[i + 1] < 0xA0) return false;
  }
  return true;
}

TempWorld* g_world = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  PutWorldsInMemory();
  unsetenv("COMSPEC");
  g_world = new TempWorld();
  atexit([] { delete g_world; });  // the world goes when the fuzzer ends normally
  TempWorld::MakeFolder(g_world->DriveE() + "/KAZAA");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t flags = data[0];
  const size_t name_length = std::min<size_t>(data[1], size - 2);
  const std::string long_name(reinterpret_cast<const char*>(data) + 2, name_length);
  const std::string file(reinterpret_cast<const char*>(data) + 2 + name_length,
                         size - 2 - name_length);
  const bool delete_mode = flags & 1;
  const bool as_terminal = flags & 2;
  const bool read_only = flags & 4;
  const common::Text& scan = kScanFolders[(flags >> 3) & 7];

  const std::string host_file = g_world->DriveE() + "/KAZAA/X.DAT";
  chmod(host_file.c_str(), 0644);
  TempWorld::WriteFile(host_file, file);
  if (read_only) chmod(host_file.c_str(), 0444);
  const std::string host_log = g_world->DriveC() + "/START/datwacht.log";

  std::string screen;
  world::CaptureScreen(&screen, as_terminal);
  common::RunState run;
  run.Settings.ScanFolder = scan;
  run.Settings.DeleteMode = delete_mode;
  run.Paths.Seed(scan);
  common::ListingEntry entry{"X.DAT", long_name};
  statefile::TrailerReading reading;
  int error = 0;
  try {
    world::StartDosWorld();
    run.LogFile = report::OpenLog();
    shell::CommandShell("E: >nul");
    shell::CommandShell("cd \\KAZAA >nul");
    run.DownloadStateFile = files::OpenRandom(entry.ShortName);
    statefile::ReadTrailer(run.DownloadStateFile, scan, reading);
    REQUIRE(SameReading(reading, ReferenceReading(file, scan.size())));
    REQUIRE(reading.TailWindow.size() <= 301);
    REQUIRE(reading.StoredPrefix == common::Left(reading.StoredPath, scan.size()));
    statefile::Classification judged;
    statefile::ClassifyStateFile(reading, entry, scan, judged);
    report::StateFileRecord record;
    app::CarryOutVerdict(run, judged, reading, entry, record);
    // As at the end of a listing: a deletion held in its group is done.
    app::CarryOutHeldVerdicts(run);
    files::CloseFile(run.DownloadStateFile);
    files::CloseFile(run.LogFile);
  } catch (const run_end::RunTimeError& failure) {
    error = failure.number;
    files::CloseAllFiles();
  }
  world::CaptureScreen(nullptr);

  const common::Verdict verdict = statefile::JudgeStateFile(reading, scan);
  common::Text line;
  switch (verdict) {
    case common::Verdict::kOk:
      line = "OK:     " + long_name + " - " + reading.RelativeName;
      REQUIRE(run.Counts[common::Verdict::kOk] == 1);
      break;
    case common::Verdict::kDefective:
      line = "DEFEKT: " + long_name + " - " + reading.RelativeName;
      REQUIRE(run.Counts[common::Verdict::kDefective] == 1);
      break;
    case common::Verdict::kOtherPath:
      line = "PFAD:   " + long_name + " (" + reading.StoredPrefix + ") - " + reading.RelativeName;
      REQUIRE(run.Counts[common::Verdict::kOtherPath] == 1);
      REQUIRE(run.Paths.PathCount() == 2);
      REQUIRE(run.Paths[2] == common::UpperCase(reading.StoredPrefix));
      break;
    case common::Verdict::kNoFile:
      line = "NOFILE: " + long_name;
      REQUIRE(run.Counts[common::Verdict::kNoFile] == 1);
      break;
  }
  REQUIRE(run.Counts.Total() == 1);

  // Only a read-only defective file may refuse its deletion, and only after
  // its line was written.
  const bool deleted = verdict == common::Verdict::kDefective && delete_mode;
  // Without a marker no path is known, and no file is deleted for a guess.
  REQUIRE(!(verdict == common::Verdict::kDefective && reading.MarkerPosition == 0));
  REQUIRE(error == (deleted && read_only ? 75 : 0));
  REQUIRE(TempWorld::Exists(host_file) == (!deleted || read_only));
  if (TempWorld::Exists(host_file)) REQUIRE(TempWorld::ReadFile(host_file) == file);

  if (as_terminal) {
    REQUIRE(screen == world::RenderForTerminal(line) + "\n");
    REQUIRE(SafeForTerminal(screen));
  } else {
    REQUIRE(screen == Masked(line));
  }
  // The log: the header, an empty line and the verdict line, its control
  // bytes masked.
  const std::string log = TempWorld::ReadFile(host_log);
  const size_t header_end = log.find("\r\n");
  REQUIRE(header_end != std::string::npos);
  REQUIRE(log.substr(header_end) == "\r\n\r\n" + Masked(line));
  REQUIRE(OnlyOwnLineEnds(log));
  return 0;
}
