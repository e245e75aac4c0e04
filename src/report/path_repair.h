// Makes each foreign prefix of the path list reachable again: its drive
// letter substituted onto the scan folder's drive, its folder chain created
// there, all through the command interpreter.
#pragma once

#include "common/path_list.h"
#include "common/run_state.h"

namespace report {

// `test_run`: every command line is shown ("TEST:   " + the line) where it
// would run, and none is run. `csv`: the record (report/csv_record.h) gets
// a row for each command line, with what it found afterwards.
void RepairPaths(const common::PathList& paths, bool test_run = false, common::FileNumber csv = 0);

}  // namespace report
