// What the verdict's actions' tests share: a state file as Kazaa leaves
// it, and a world in which each file is checked as the run checks it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/verdict_actions.h"
#include "common/cp850.h"
#include "platform/files/file_deletion.h"
#include "platform/files/file_table.h"
#include "platform/files/random_files.h"
#include "platform/run_end/run_time_error.h"
#include "platform/world/clock.h"
#include "platform/world/console.h"
#include "report/log_file.h"
#include "report/summary.h"
#include "statefile/classification.h"
#include "support/captured_run.h"
#include "support/run_texts.h"
#include "support/temp_dos_world.h"
#include "support/trailer_bytes.h"

namespace app {

using common::operator""_cp850;

inline const common::Text kSignature = "KAZA\x01\x02\x03\x04\x05\x06";
inline const std::string kHeader = "Logfile DATWACHT 1.03 am 03-10-2003 um 14:05:09\r\n\r\n";

// A download-state file as Kazaa leaves it: the data so far, then the
// trailer with the marker, four uninterpreted bytes, the path and its zero.
inline common::Text StateFile(const common::Text& stored_path, size_t payload = 64) {
  common::Text bytes;
  uint32_t seed = 12345;
  for (size_t i = 0; i < payload; ++i) {
    seed = seed * 1103515245 + 12345;
    bytes += char(seed >> 24);
  }
  TrailerLayout layout = kTestLayout;
  layout.after_path = "Lied";
  return bytes + TrailerBytes(stored_path, layout);
}

class ClassifyTest : public CapturedRun<> {
 protected:
  void SetUp() override {
    world::SetClock(&date_, &time_);
    SetScanFolder("E:\\KAZAA\\");
    run_.LogFile = report::OpenLog();
  }
  void TearDown() override { world::SetClock(nullptr, nullptr); }

  void SetScanFolder(const common::Text& folder) {
    run_.Settings.ScanFolder = folder;
    run_.Paths.Seed(folder);
  }
  std::string Host(const common::Text& short_name) const {
    return world_.DriveC() + "/START/" + short_name;
  }
  // One file checked the way the run checks it; with `error` given, a
  // run-time error of the check is caught and its number kept there.
  void Check(const common::Text& short_name, const common::Text& long_name, int* error = nullptr) {
    run_.DownloadStateFile = files::OpenRandom(short_name);
    statefile::TrailerReading reading;
    statefile::ReadTrailer(run_.DownloadStateFile, run_.Settings.ScanFolder, reading);
    try {
      Act(reading, common::ListingEntry{short_name, long_name});
    } catch (const run_end::RunTimeError& raised) {
      if (!error) throw;
      *error = raised.number;
    }
    files::CloseFile(run_.DownloadStateFile);
  }
  // The verdict judged and carried out, as the run does with each file,
  // the group it may be held in carried out too.
  void Act(const statefile::TrailerReading& reading, const common::ListingEntry& entry) {
    statefile::Classification judged;
    statefile::ClassifyStateFile(reading, entry, run_.Settings.ScanFolder, judged);
    report::StateFileRecord record;
    CarryOutVerdict(run_, judged, reading, entry, record);
    CarryOutHeldVerdicts(run_);
  }
  std::string Log() {
    files::CloseFile(run_.LogFile);
    return LogIn(world_.DriveC() + "/START");
  }

  world::ClockDate date_{2003, 3, 10};
  world::ClockTime time_{14, 5, 9, 37};
};

}  // namespace app
