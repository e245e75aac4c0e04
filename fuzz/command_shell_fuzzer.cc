// The built-in command interpreter on arbitrary command lines (the input's
// lines, up to eight, run one after the other) in a temporary world. Whatever
// the lines say, nothing outside the drives' folders may change: not a
// sentinel folder beside the world, not the world's own folders, not the Wine
// prefix but for drive links that lead into a drive. A failure may only end
// in a run-time error, never in a crash or a stray exception.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/dos_world.h"
#include "platform/run_end.h"
#include "platform/shell/command_shell.h"
#include "support/temp_world.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& what) {
  CaptureScreen(nullptr);
  fprintf(stderr, "command_shell_fuzzer: %s\n", what.c_str());
  abort();
}

std::string g_parent;  // holds the sentinel and the world
TempWorld* g_world = nullptr;
std::string g_cwd;

// Every entry below `top` with what would show a change, except what lies
// in the drive folders.
using Snapshot = std::map<std::string, std::string>;

Snapshot Take() {
  Snapshot shot;
  const std::string drive_c = g_world->DriveC() + "/";
  const std::string drive_e = g_world->DriveE() + "/";
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(g_parent, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    const std::string path = it->path().string();
    if (path.starts_with(drive_c) || path.starts_with(drive_e)) {
      it.disable_recursion_pending();
      continue;
    }
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) continue;
    std::string state = std::to_string(info.st_mode) + " " + std::to_string(info.st_size) + " " +
                        std::to_string(info.st_mtim.tv_sec) + "." +
                        std::to_string(info.st_mtim.tv_nsec);
    if (S_ISLNK(info.st_mode)) state += " -> " + fs::read_symlink(path, error).string();
    shot[path] = state;
  }
  return shot;
}

Snapshot g_before;

bool Inside(const std::string& path, const std::string& folder) {
  return path == folder || path.starts_with(folder + "/");
}

// New entries may only be drive links, and those only into a drive.
void CompareWithBefore() {
  Snapshot after = Take();
  const std::string devices = g_world->Prefix() + "/dosdevices";
  for (const auto& [path, state] : g_before) {
    auto found = after.find(path);
    if (found == after.end()) Fail("removed: " + path);
    // The dosdevices folder changes when a link is added, a drive folder
    // when its entries do.
    bool may_change = path == devices || path == g_world->DriveC() || path == g_world->DriveE();
    if (found->second != state && !may_change) Fail("changed: " + path);
  }
  for (const auto& [path, state] : after) {
    if (g_before.count(path)) continue;
    if (fs::path(path).parent_path() != devices) Fail("created: " + path);
    char* target = realpath(path.c_str(), nullptr);
    std::string resolved = target ? target : "";
    free(target);
    if (!Inside(resolved, g_world->DriveC()) && !Inside(resolved, g_world->DriveE()))
      Fail("drive link out of the drives: " + path + " -> " + resolved);
  }
}

void FillDrives() {
  TempWorld::WriteFile(g_world->DriveE() + "/KAZAA/LIED.DAT", "KAZA");
  TempWorld::WriteFile(g_world->DriveE() + "/KAZAA/Ein langer Name.dat", "x");
  TempWorld::MakeFolder(g_world->DriveE() + "/KAZAA/SUB");
  TempWorld::WriteFile(g_world->DriveC() + "/START/datwacht.log", "log");
}

// Empties the drives and takes back the drive links, then starts afresh.
void ResetWorld() {
  std::error_code error;
  for (const std::string& drive : {g_world->DriveC(), g_world->DriveE()}) {
    for (auto it = fs::recursive_directory_iterator(drive, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
      if (!it->is_symlink()) chmod(it->path().c_str(), 0755);
    }
    for (const auto& entry : fs::directory_iterator(drive, error)) fs::remove_all(entry, error);
  }
  for (const auto& entry : fs::directory_iterator(g_world->Prefix() + "/dosdevices", error)) {
    const std::string name = entry.path().filename().string();
    if (name != "c:" && name != "e:") fs::remove(entry.path(), error);
  }
  TempWorld::MakeFolder(g_world->DriveC() + "/START");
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
  std::string pattern = (fs::temp_directory_path() / "datwacht-shell-fuzz-XXXXXX").string();
  if (!mkdtemp(pattern.data())) Fail("mkdtemp failed");
  g_parent = fs::canonical(pattern).string();
  TempWorld::WriteFile(g_parent + "/sentinel/keep.txt", "keep");
  TempWorld::MakeFolder(g_parent + "/sentinel/TMP");
  TempWorld::MakeFolder(g_parent + "/TMP");
  setenv("TMPDIR", g_parent.c_str(), 1);
  g_world = new TempWorld();
  // The world and its parent go when the fuzzer ends normally.
  atexit([] {
    delete g_world;
    std::error_code ignored;
    fs::remove_all(g_parent, ignored);
  });
  g_cwd = fs::current_path().string();
  FillDrives();
  g_before = Take();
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
  CompareWithBefore();
  return 0;
}
