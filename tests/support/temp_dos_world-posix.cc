/*
 * Construction and Restart both go through world::StartDosWorld; HostPath keeps only the resolved
 * name's path.
 */
#include "platform/world/dos_world.h"
#include "support/temp_dos_world.h"

TempDosWorld::TempDosWorld() {
  Restart();
}

void TempDosWorld::Restart() {
  world::StartDosWorld();
}

std::string TempDosWorld::HostPath(const common::Text& dos_name) {
  return world::ResolveFileName(dos_name).path;
}
