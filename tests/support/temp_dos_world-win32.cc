#include "platform/world/dos_world.h"
#include "platform/world/drive_map.h"
#include "support/temp_dos_world.h"

TempDosWorld::TempDosWorld() {
  Restart();
}

void TempDosWorld::Restart() {
  DriveMap map;
  map.roots[DriveOfLetter('C')] = DriveC();
  map.roots[DriveOfLetter('E')] = DriveE();
  StartDosWorldOn(map);
}

std::string TempDosWorld::HostPath(const Text& dos_name) {
  return ResolveFileName(dos_name).path;
}
