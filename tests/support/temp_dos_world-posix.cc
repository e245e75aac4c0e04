#include "platform/world/dos_world.h"
#include "support/temp_dos_world.h"

TempDosWorld::TempDosWorld() {
  Restart();
}

void TempDosWorld::Restart() {
  StartDosWorld();
}

std::string TempDosWorld::HostPath(const Text& dos_name) {
  return ResolveFileName(dos_name).path;
}
