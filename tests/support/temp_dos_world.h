// A throw-away DOS world for the tests that run the program's parts
// in-process: a TempWorld whose folders and drives the DOS world is
// started on anew, so that nothing of an earlier test's world stays.
#pragma once

#include <string>

#include "common/text.h"
#include "support/temp_world.h"

class TempDosWorld : public TempWorld {
 public:
  TempDosWorld();

  // Where a DOS name of this world lies on the host (as the file services
  // resolve it).
  static std::string HostPath(const Text& dos_name);
};
