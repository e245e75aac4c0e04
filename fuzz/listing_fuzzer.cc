// The listing line reader and the entry parser on arbitrary listing bytes.
// The lines are compared with a reading written straight from the line
// rules, each line's entry with the column rules, and the start directory
// with the first line that holds the marker.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "common/run_state.h"
#include "common/text.h"
#include "listing/listing_reader.h"
#include "memory_folder.h"
#include "platform/files/file_table.h"
#include "platform/run_end/run_time_error.h"
#include "platform/world/dos_world.h"
#include "support/temp_world.h"

namespace {

#define REQUIRE(condition) \
  if (!(condition)) Fail(#condition, __LINE__)

[[noreturn]] void Fail(const char* what, int line) {
  fprintf(stderr, "listing_fuzzer:%d: %s\n", line, what);
  abort();
}

// The lines of a listing by the rules: NUL bytes do not count, Ctrl+Z or the
// physical end ends the data, CR ends a line and takes a following LF, a lone
// LF stays in the line and so does a CR right behind it.
std::vector<std::string> ReferenceLines(const std::string& bytes) {
  std::string data;
  for (char c : bytes) {
    if (c == 26) break;
    if (c != '\0') data += c;
  }
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < data.size()) {
    std::string line;
    bool after_lone_lf = false;
    bool ended = false;
    while (at < data.size() && !ended) {
      char c = data[at++];
      if (c == '\r' && !after_lone_lf) {
        if (at < data.size() && data[at] == '\n') ++at;
        ended = true;
      } else {
        after_lone_lf = c == '\n';
        line += c;
      }
    }
    lines.push_back(line);
  }
  return lines;
}

std::optional<common::ListingEntry> ReferenceEntry(const std::string& line) {
  if (line.find("<DIR>") != std::string::npos) return std::nullopt;
  if (line.size() < 12 || line.compare(9, 3, "DAT") != 0) return std::nullopt;
  std::string name = line.substr(0, 8);
  name.erase(name.find_last_not_of(' ') + 1);
  return common::ListingEntry{name + ".DAT", line.size() > 44 ? line.substr(44) : ""};
}

TempWorld* g_world = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  PutWorldsInMemory();
  g_world = new TempWorld();
  atexit([] { delete g_world; });  // the world goes when the fuzzer ends normally
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  TempWorld::WriteFile(g_world->DriveC() + "/START/datwacht.dum", bytes);
  const std::vector<std::string> expected = ReferenceLines(bytes);

  common::RunState run;
  std::vector<std::string> lines;
  int error = 0;
  try {
    world::StartDosWorld();
    run.ListingFile = files::OpenTextRead("DATWACHT.DUM");
    // As the check loop walks it: one line before the first end test.
    common::Text line;
    do {
      listing::NextListingLine(run.ListingFile, line);
      std::optional<common::ListingEntry> entry = listing::ParseListingEntry(line);
      std::optional<common::ListingEntry> wanted = ReferenceEntry(line);
      REQUIRE(entry.has_value() == wanted.has_value());
      if (entry) {
        REQUIRE(entry->ShortName == wanted->ShortName);
        REQUIRE(entry->LongName == wanted->LongName);
        REQUIRE(entry->ShortName.size() <= 12);
      }
      lines.push_back(line);
      REQUIRE(lines.size() <= expected.size());
    } while (!listing::ListingAtEnd(run.ListingFile));
    listing::CloseListing(run.ListingFile);
  } catch (const run_end::RunTimeError& failure) {
    error = failure.number;
  }
  files::CloseAllFiles();
  // A listing without any data fails its first read, and nothing else fails.
  REQUIRE(error == (expected.empty() ? 62 : 0));
  REQUIRE(lines == expected);

  // The start directory: the rest of the first line with the marker.
  std::optional<std::string> directory;
  for (const std::string& line : expected) {
    size_t found = line.find("Verzeichnis von ");
    if (found != std::string::npos) {
      directory = line.substr(found + 16);
      break;
    }
  }
  common::Text found;
  error = 0;
  try {
    found = listing::ReadStartDirectory(files::OpenTextRead("datwacht.dum"));
  } catch (const run_end::RunTimeError& failure) {
    error = failure.number;
  }
  files::CloseAllFiles();
  if (directory) {
    REQUIRE(error == 0);
    REQUIRE(found == *directory);
  } else {
    REQUIRE(error == 62);
  }
  return 0;
}
