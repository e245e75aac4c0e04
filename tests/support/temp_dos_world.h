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

  // Starts the DOS world anew on this world's drives, as after the test
  // moved the current directory. Under Linux they are read from the
  // world's Wine prefix; the Windows build's test has no letters of its
  // own, so the world's are given to it as its drive map.
  void Restart();

  // Where a DOS name of this world lies on the host (as the file services
  // resolve it).
  static std::string HostPath(const common::Text& dos_name);
};
