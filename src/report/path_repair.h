// Makes each foreign prefix of the path list reachable again: its drive
// letter substituted onto the scan folder's drive, its folder chain created
// there, all through the command interpreter.
#pragma once

#include "common/path_list.h"

void RepairPaths(const PathList& paths);
