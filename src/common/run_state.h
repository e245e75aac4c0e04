// The run-wide state: the settings fixed at start-up and by the first
// listing, the verdict counts, the path list and the open files.
#pragma once

#include "common/path_list.h"
#include "common/text.h"
#include "common/verdict.h"

namespace common {

// A file as the file services hand it out; 0 stands for no file.
using FileNumber = int;

struct RunSettings {
  // Fixed by start-up.
  Text ScanFolder;
  // A host folder given as the folder ("/home/anna/kazaa"), in the host's
  // bytes, until the DOS world has started and ScanFolder is its DOS
  // folder; empty otherwise.
  std::string HostFolder;
  Text FolderDrive;
  bool DeleteMode = true;
  // "/test": nothing is deleted, moved or made, no command changes the
  // world, and the log of the last real run stays.
  bool TestRun = false;
  // "/move:<folder>": defective files go there instead of being deleted;
  // empty without the option. After the check at the start, the folder's
  // full DOS path, ending in "\".
  Text MoveFolder;
  // "/nokill" given.
  bool NoKill = false;
  // "/csv:<file>": the DOS name of the record to write beside the log;
  // empty without the option.
  Text CsvFile;

  // Fixed by the first listing.
  Text StartDirectory;
  Text StartDrive;
};

struct RunState {
  RunSettings Settings;
  VerdictCounts Counts;
  PathList Paths;

  FileNumber ListingFile = 0;
  FileNumber LogFile = 0;
  // The record of /csv:, written aside until the end; 0 without one.
  FileNumber CsvFile = 0;
  FileNumber DownloadStateFile = 0;

  // The scan folder or its drive did not exist when it was listed.
  bool ScanFolderMissing = false;
};

}  // namespace common
