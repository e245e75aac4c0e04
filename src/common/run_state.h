// The run-wide state: the settings fixed at start-up and by the first
// listing, the verdict counters, the path list and the open files.
#pragma once

#include <cstdint>
#include <vector>

#include "common/text.h"

// A file as the file services hand it out; 0 stands for no file.
using FileNumber = int;

struct RunState {
  // Fixed by start-up.
  Text ScanFolder;
  Text FolderDrive;
  bool DeleteMode = true;

  // Fixed by the first listing.
  Text StartDirectory;
  Text StartDrive;

  // Slot 0 is never used; slot 1 is the scan folder. It grows by one slot
  // for each foreign prefix.
  std::vector<Text> PathList = std::vector<Text>(2);
  int PathCount = 0;

  int64_t OkCount = 0;
  int64_t DefectiveCount = 0;
  int64_t OtherPathCount = 0;
  int64_t NoFileCount = 0;

  FileNumber ListingFile = 0;
  FileNumber LogFile = 0;
  FileNumber DownloadStateFile = 0;
};
