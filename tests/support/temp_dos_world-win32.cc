/*
 * Starts the DOS world on a freshly built map of two drives, the temporary folders for C: and E:.
 */
#include "platform/world/dos_world.h"
#include "platform/world/drive_map.h"
#include "support/temp_dos_world.h"

TempDosWorld::TempDosWorld() {
  // The base constructor has already made both drive folders and entered START.
  Restart();
}

void TempDosWorld::Restart() {
  world::DriveMap map;
  map.roots[world::DriveOfLetter('C')] = DriveC();
  map.roots[world::DriveOfLetter('E')] = DriveE();
  world::StartDosWorldOn(map);
}

std::string TempDosWorld::HostPath(const common::Text& dos_name) {
  return world::ResolveFileName(dos_name).path;
}
