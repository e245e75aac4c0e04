// The built-in command interpreter on arbitrary command lines (the input's
// lines, up to eight, run one after the other) in a temporary world. Whatever
// the lines say, nothing outside the drives' folders may change: not the
// sentinel folders beside the world, not the world's own folders, not the
// Wine prefix but for drive links that lead into a drive. A failure may only end
// in a run-time error, never in a crash or a stray exception.
//
// Then the same lines, upper-cased, are the path list's foreign prefixes
// beside the scan folder E:\KAZAA\, and the path repair runs on them with a
// z: that stands for the host's root (the folder that holds the world), as
// in every Wine prefix. A raw "mkdir Z:\x" is a fair command, but the
// repair's commands must leave everything outside E: as it was.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/dos_world.h"
#include "platform/run_time_error.h"
#include "platform/shell/command_shell.h"
#include "report/path_repair.h"
#include "support/guarded_world.h"
#include "support/host_snapshot.h"
#include "support/temp_world.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& what) {
  CaptureScreen(nullptr);
  fprintf(stderr, "command_shell_fuzzer: %s\n", what.c_str());
  abort();
}

GuardedWorld* g_guard = nullptr;
TempWorld* g_world = nullptr;
std::string g_cwd;

void FillDrives() {
  TempWorld::WriteFile(g_world->DriveE() + "/KAZAA/LIED.DAT", "KAZA");
  TempWorld::WriteFile(g_world->DriveE() + "/KAZAA/Ein langer Name.dat", "x");
  TempWorld::MakeFolder(g_world->DriveE() + "/KAZAA/SUB");
  TempWorld::WriteFile(g_world->DriveC() + "/START/datwacht.log", "log");
}

// Empties the drives and takes back the drive links, then starts afresh.
void ResetWorld() {
  g_world->EmptyDrives();
  FillDrives();
  if (chdir(g_cwd.c_str()) != 0) Fail("cannot return to the start folder");
  StartDosWorld();
}

bool KnownError(int number) {
  return number == 255 || RunTimeErrorMessage(number) != RunTimeErrorMessage(255);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  unsetenv("COMSPEC");
  g_guard = new GuardedWorld();
  g_world = &g_guard->world();
  // The world goes when the fuzzer ends normally.
  atexit([] { delete g_guard; });
  g_cwd = fs::current_path().string();
  FillDrives();
  g_guard->Settle();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<Text> lines;
  while (lines.size() < 8 && !input.empty()) {
    size_t end = input.find('\n');
    lines.emplace_back(input.substr(0, end));
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
  }

  ResetWorld();
  std::string screen;
  CaptureScreen(&screen);
  for (const Text& line : lines) {
    try {
      CommandShell(line);
    } catch (const RunTimeError& error) {
      if (!KnownError(error.number)) Fail("unknown error " + std::to_string(error.number));
    } catch (const std::exception& error) {
      Fail(std::string("exception: ") + error.what());
    }
  }
  CaptureScreen(nullptr);

  char* here = getcwd(nullptr, 0);
  if (!here || g_cwd != here) Fail("the host's current directory moved");
  free(here);
  for (const std::string& change : g_guard->ChangesOutsideDrives()) Fail(change);

  ResetWorld();
  const std::string z_link = g_world->Prefix() + "/dosdevices/z:";
  fs::create_directory_symlink(g_guard->parent(), z_link);
  StartDosWorld();
  g_guard->Settle();
  const HostSnapshot drive_c = SnapshotTree(g_world->DriveC());
  std::vector<Text> entries = {"E:\\KAZAA\\"};
  for (const Text& line : lines) entries.push_back(UpperCase(line));
  const PathList paths(std::move(entries));
  CaptureScreen(&screen);
  try {
    RepairPaths(paths);
  } catch (const RunTimeError& error) {
    if (!KnownError(error.number)) Fail("unknown error " + std::to_string(error.number));
  } catch (const std::exception& error) {
    Fail(std::string("exception: ") + error.what());
  }
  CaptureScreen(nullptr);
  for (const std::string& change : g_guard->ChangesOutsideDrives()) Fail("repair: " + change);
  for (const std::string& change : SnapshotChanges(drive_c, SnapshotTree(g_world->DriveC())))
    Fail("repair: " + change);
  // Back to the world the raw lines are checked against: no z:, no links
  // the repair made.
  ResetWorld();
  g_guard->Settle();
  return 0;
}
