#include "platform/shell/dir_volume.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "platform/folder_cache/name_forms.h"
#include "platform/host/host_files.h"
#include "platform/shell/shell_texts.h"
#include "platform/world/dos_world.h"

namespace {

std::string FirstLineOf(const std::string& path) {
  HostFile file = HostFile::kNone;
  if (OpenHostFileToRead(HostFolder::kNone, path.c_str(), HostReadOpen::kPlain, &file) !=
      HostError::kNone)
    return {};
  char buffer[256];
  size_t got = 0;
  ReadHostFile(file, buffer, sizeof buffer, &got);
  CloseHostFile(file);
  std::string text(buffer, got);
  text = text.substr(0, text.find_first_of("\r\n"));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

// Wine keeps a drive's label and serial number in these files at its root.
Text VolumeLine(int drive) {
  Text line(shell_text::kVolumeInDrive);
  line += char('A' + drive);
  line += ':';
  std::string label = FirstLineOf(DriveRoot(drive) + "/.windows-label");
  if (label.empty()) return line + Text(shell_text::kHasNoLabel);
  return line + Text(shell_text::kLabelIs) + LongFormOf(label);
}

Text SerialNumber(int drive) {
  const std::string& root = DriveRoot(drive);
  std::string written = FirstLineOf(root + "/.windows-serial");
  uint32_t serial = 0;
  if (written.empty() || std::sscanf(written.c_str(), "%" SCNx32, &serial) != 1) {
    // A number of its own for each drive folder, the same on every run.
    uint32_t hash = 2166136261u;
    for (char c : root) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    serial = hash;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%04X-%04X", unsigned(serial >> 16), unsigned(serial & 0xFFFF));
  return text;
}
