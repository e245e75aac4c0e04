// A throw-away world's folders for tests: a temporary folder with its own
// Wine prefix whose drives C: and E: are folders beside it, and a start
// directory C:\START that is the current directory while the world lives.
// Under Wine (support/wine_mode.h) the prefix is one Wine starts in, and
// the world's Wine server is ended with the world. The program started in
// it sees it as its DOS world; a test that runs the DOS world in-process
// makes a TempDosWorld (support/temp_dos_world.h). In the Windows build's
// tests the world has no prefix, and no letter of the system is its own.
#pragma once

#include <string>

class TempWorld {
 public:
  TempWorld();
  ~TempWorld();
  TempWorld(const TempWorld&) = delete;
  TempWorld& operator=(const TempWorld&) = delete;

  // Host paths of the world's folders.
  const std::string& root() const { return root_; }
  std::string DriveC() const { return root_ + "/drive_c"; }
  std::string DriveE() const { return root_ + "/drive_e"; }
  std::string Prefix() const { return root_ + "/prefix"; }

  // Back to the fresh world's folders: the drives emptied (read-only
  // entries too; under Wine C:\windows stays), drive links beyond c: and e:
  // taken back, C:\START made.
  void EmptyDrives();

  // Everything in the folder removed, the folder kept: read-only entries
  // too, links as links.
  static void EmptyFolder(const std::string& path);
  // The entry removed, a folder with everything in it, read-only entries
  // too, links as links; nothing there is no failure.
  static void Remove(const std::string& path);

  // Host-side helpers; `path` is a host path. WriteFile makes the folders on
  // the way.
  static void WriteFile(const std::string& path, const std::string& bytes);
  static std::string ReadFile(const std::string& path);
  static bool Exists(const std::string& path);
  static void MakeFolder(const std::string& path);
  // Nobody may write it any more (mode 0444; on Windows the read-only
  // attribute).
  static void ReadOnly(const std::string& path);

 private:
  void BorrowWineSystem();

  std::string root_;
  std::string saved_cwd_;
  std::string saved_prefix_;
  bool had_prefix_ = false;
};
