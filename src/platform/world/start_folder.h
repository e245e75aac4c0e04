// The start folder, held from the start of the run through the handle the
// run lock took on it: the files the program keeps there (the log, the work
// file) are written, read and deleted through that handle, so that a parent
// folder renamed mid-run cannot send them elsewhere.
#pragma once

#include <string>
#include <string_view>

#include "platform/host/host_files.h"

namespace world {

// `held` is the start folder, which the DOS world knows as the host path
// `path`; kNone: none is held, and its files are reached by their paths.
void HoldStartFolder(host::HostFolder held, std::string_view path);

// Where the program reaches the file at host path `path`: in the start
// folder's handle by its name there, or anywhere else by the path itself
// (`folder` kNone).
struct HostPlace {
  host::HostFolder folder = host::HostFolder::kNone;
  std::string name;
};
HostPlace PlaceOf(const std::string& path);

}  // namespace world
