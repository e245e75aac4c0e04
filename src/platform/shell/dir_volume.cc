/*
 * Makes the two header lines' texts about a drive, its label and its serial number, from small
 * files at the drive's root. Both are read again on each call, and a file that cannot be opened
 * counts as an empty one.
 */
#include "platform/shell/dir_volume.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "platform/folder_cache/name_forms.h"
#include "platform/host/host_files.h"
#include "platform/shell/shell_texts.h"
#include "platform/world/dos_world.h"

namespace shell {

namespace {

// Looks at no more than the first 256 bytes and drops trailing spaces, so a line of spaces is
// empty too.
std::string FirstLineOf(const std::string& path) {
  host::HostFile file = host::HostFile::kNone;
  if (host::OpenHostFileToRead(host::HostFolder::kNone, path.c_str(), host::HostReadOpen::kPlain,
                               &file) != host::HostError::kNone)
    return {};
  char buffer[256];
  size_t got = 0;
  host::ReadHostFile(file, buffer, sizeof buffer, &got);
  host::CloseHostFile(file);
  std::string text(buffer, got);
  text = text.substr(0, text.find_first_of("\r\n"));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

// Wine keeps a drive's label and serial number in these files at its root.
common::Text VolumeLine(int drive) {
  common::Text line(text::kVolumeInDrive);
  line += char('A' + drive);
  line += ':';
  std::string label = FirstLineOf(world::DriveRoot(drive) + "/.windows-label");
  if (label.empty()) return line + common::Text(text::kHasNoLabel);
  return line + common::Text(text::kLabelIs) + folder_cache::LongFormOf(label);
}

common::Text SerialNumber(int drive) {
  const std::string& root = world::DriveRoot(drive);
  std::string written = FirstLineOf(root + "/.windows-serial");
  uint32_t serial = 0;
  // The file holds hexadecimal digits: "1a2b3c4d" is shown as 1A2B-3C4D. Without a readable
  // number, the hash of the root's path stands in.
  if (written.empty() || std::sscanf(written.c_str(), "%" SCNx32, &serial) != 1) {
    // A number of its own for each drive folder, the same on every run.
    uint32_t hash = 2166136261u;
    // The cast keeps bytes above 127 from being sign-extended, which would alter the hash where
    // char is signed.
    for (char c : root) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    serial = hash;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%04X-%04X", unsigned(serial >> 16), unsigned(serial & 0xFFFF));
  return text;
}

}  // namespace shell
