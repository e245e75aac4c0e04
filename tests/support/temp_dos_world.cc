/*
 * Starts the DOS world once the base class's folders stand.
 */
#include "support/temp_dos_world.h"

#include "platform/dos_world.h"

TempDosWorld::TempDosWorld() {
  StartDosWorld();
}

std::string TempDosWorld::HostPath(const Text& dos_name) {
  return ResolveFileName(dos_name).path;
}
