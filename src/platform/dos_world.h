// The DOS world: drive letters mapped to host folders the way Wine maps
// them, one current drive and one current directory per drive, shared by the
// program's file names and the built-in command interpreter.
#pragma once

#include <string>

#include "common/text.h"

// Reads the drive map and makes the host's current directory the current
// drive and directory; a start directory on no drive raises 76.
void StartDosWorld();

// Where a DOS file name (relative to the current drive and directory, any
// letter case, 8.3 aliases too) lies on the host. The folders on the way must
// exist (else 76); the file itself need not.
struct HostName {
  std::string path;
  bool exists = false;
  bool is_folder = false;
};
HostName ResolveFileName(const Text& name);

// What the program changes itself keeps the remembered folders right.
void NoteFileCreated(const std::string& host_path);
void NoteFileDeleted(const std::string& host_path);
