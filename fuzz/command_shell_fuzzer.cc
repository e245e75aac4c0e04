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
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "memory_folder.h"
#include "platform/run_end/run_time_error.h"
#include "platform/shell/command_shell.h"
#include "platform/world/console.h"
#include "platform/world/dos_world.h"
#include "platform/world/drive_map.h"
#include "report/path_repair.h"
#include "support/guarded_world.h"
#include "support/host_snapshot.h"
#include "support/temp_world.h"
#include "world_watch.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& what) {
  world::CaptureScreen(nullptr);
  fprintf(stderr, "command_shell_fuzzer: %s\n", what.c_str());
  abort();
}

GuardedWorld* g_guard = nullptr;
TempWorld* g_world = nullptr;
std::string g_cwd;
// What lies outside the drives in the two worlds: the raw lines run without
// z:, the repair with it. Each world is made once and then reset for every
// input.
HostSnapshot g_without_z;
HostSnapshot g_with_z;

// The drives' folders as every input finds them: each folder's files and the
// folders in it, by their place in g_folders; the drive roots come first and
// every folder after the one that holds it.
struct WorldFolder {
  std::string path;
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<size_t> folders;
  // The folder that holds it; a drive's root holds itself.
  size_t parent = 0;
};
std::vector<WorldFolder> g_folders;

void DescribeDrives() {
  const std::string c = g_world->DriveC();
  const std::string e = g_world->DriveE();
  g_folders = {{c, {}, {1}, 0},
               {c + "/START", {{"datwacht.log", "log"}}, {}, 0},
               {e, {}, {3}, 2},
               {e + "/KAZAA", {{"LIED.DAT", "KAZA"}, {"Ein langer Name.dat", "x"}}, {4}, 2},
               {e + "/KAZAA/SUB", {}, {}, 3}};
}

std::string NameOf(const WorldFolder& folder) {
  return folder.path.substr(folder.path.rfind('/') + 1);
}

// The folder's entries as the world was made; the folder itself is there.
void Fill(size_t number) {
  const WorldFolder& folder = g_folders[number];
  for (const auto& [name, bytes] : folder.files)
    TempWorld::WriteFile(folder.path + "/" + name, bytes);
  for (size_t inner : folder.folders) {
    TempWorld::MakeFolder(g_folders[inner].path);
    Fill(inner);
  }
}

// The entry of that name in the folder as the world was made: whatever is
// there goes, and what belongs there is made anew. The folders made anew
// are marked in `fresh`.
void Restore(size_t number, const std::string& name, std::vector<bool>& fresh) {
  const WorldFolder& folder = g_folders[number];
  TempWorld::Remove(folder.path + "/" + name);
  for (const auto& [file, bytes] : folder.files)
    if (file == name) TempWorld::WriteFile(folder.path + "/" + name, bytes);
  for (size_t inner : folder.folders) {
    if (NameOf(g_folders[inner]) != name) continue;
    TempWorld::MakeFolder(g_folders[inner].path);
    Fill(inner);
    for (size_t below = inner; below < g_folders.size(); ++below)
      if (below == inner || fresh[g_folders[below].parent]) fresh[below] = true;
  }
}

// The drive links' folder, held open: z: comes and goes twice with every
// input.
int g_devices = -1;

void AddZ() {
  if (symlinkat(g_guard->parent().c_str(), g_devices, "z:") != 0) Fail("cannot link z:");
}

// The drives' folders and the drive links, watched by inotify: most inputs
// touch few entries of them, and their world is made fresh again by making
// anew only the entries they touched, and taking back z:. A folder carries
// its place in g_folders, the drive links' folder the place after them.
WorldWatch* g_watch = nullptr;

// Watches the folders marked, which are new or not yet watched.
void WatchDrives(const std::vector<bool>& folders) {
  for (size_t number = 0; number < g_folders.size(); ++number)
    if (folders[number]) g_watch->Watch(g_folders[number].path, number);
}

// What happened in the watched folders since the world was last made fresh:
// the names each folder must have made anew (an entry of its own changed,
// or the folder itself, which its parent makes anew by its name), the drive
// roots that are made anew whole, and whether the drive links changed.
struct Touched {
  std::vector<std::vector<std::string>> names;
  std::vector<bool> whole;
  bool links = false;

  void Clear() {
    names.assign(g_folders.size(), {});
    whole.assign(g_folders.size(), false);
    links = false;
  }
  void Name(size_t number, std::string_view name) {
    std::vector<std::string>& seen = names[number];
    for (const std::string& known : seen)
      if (known == name) return;
    seen.emplace_back(name);
  }
  bool Drive(size_t root) const {
    for (size_t number = 0; number < g_folders.size(); ++number) {
      size_t up = number;
      while (g_folders[up].parent != up) up = g_folders[up].parent;
      if (up == root && (whole[number] || !names[number].empty())) return true;
    }
    return false;
  }
};
Touched g_touched;

// Adds what the watch saw since the last look to g_touched.
void TakeChanges() {
  Touched& touched = g_touched;
  const bool whole = g_watch->Look([&](const WorldWatch::Change& change) {
    if (change.folder == g_folders.size()) {
      touched.links = true;
      return;
    }
    const size_t number = change.folder;
    const size_t parent = g_folders[number].parent;
    if (!change.name.empty())
      touched.Name(number, change.name);
    else if (parent == number)
      touched.whole[number] = true;
    else
      touched.Name(parent, NameOf(g_folders[number]));
  });
  // The kernel lost changes: anything may have changed.
  if (!whole) {
    for (size_t number = 0; number < g_folders.size(); ++number)
      if (g_folders[number].parent == number) touched.whole[number] = true;
    touched.links = true;
  }
}

// Where c: and e: lead, as the world was made.
std::pair<std::string, std::string> g_targets;

std::pair<std::string, std::string> LinkTargets() {
  const std::string devices = g_world->Prefix() + "/dosdevices/";
  std::error_code gone;
  return {fs::read_symlink(devices + "c:", gone).string(),
          fs::read_symlink(devices + "e:", gone).string()};
}

// The drive maps of the two worlds, read from the drive links while they
// stand as the world was made: without z: and with it.
std::optional<world::DriveMap> g_maps[2];

// Drive C: as the world was made, taken again after each time the world's
// C: was made anew.
std::optional<HostSnapshot> g_drive_c;

// Makes anew what the input touched and takes back the drive links, then
// starts afresh. An input ends with the world the next one starts in: so
// what the program keeps of a world is given back in the same input, and
// libFuzzer's leak check has no cause to run an input again.
void ResetWorld(bool with_z) {
  TakeChanges();
  const Touched& touched = g_touched;
  if (touched.Drive(0)) g_drive_c.reset();
  std::vector<bool> fresh(g_folders.size(), false);
  for (size_t number = 0; number < g_folders.size(); ++number) {
    if (fresh[number]) continue;
    if (touched.whole[number]) {
      TempWorld::EmptyFolder(g_folders[number].path);
      Fill(number);
      for (size_t below = number; below < g_folders.size(); ++below)
        if (below == number || fresh[g_folders[below].parent]) fresh[below] = true;
      continue;
    }
    for (const std::string& name : touched.names[number]) Restore(number, name, fresh);
  }
  if (touched.links) {
    const std::string devices = g_world->Prefix() + "/dosdevices";
    for (const auto& entry : fs::directory_iterator(devices)) {
      const std::string name = entry.path().filename().string();
      if (name != "c:" && name != "e:") unlink(entry.path().c_str());
    }
    // The maps stand while c: and e: lead where they led; otherwise they
    // are read again from the links as they stand now.
    if (LinkTargets() != g_targets) {
      g_maps[0].reset();
      g_maps[1].reset();
    }
  } else if (unlinkat(g_devices, "z:", 0) != 0 && errno != ENOENT) {
    Fail("cannot take back z:");
  }
  if (with_z) AddZ();
  WatchDrives(fresh);
  // The world's own changes are no input's.
  TakeChanges();
  g_touched.Clear();
  if (chdir(g_cwd.c_str()) != 0) Fail("cannot return to the start folder");
  std::optional<world::DriveMap>& map = g_maps[with_z];
  if (!map) map = world::ReadDriveMap();
  world::StartDosWorldOn(*map);
}

// What changed outside the drives since `state`. Where the watch saw the
// drive links as the reset left them, they stand as in `state`, and the
// guard need not read them.
std::vector<std::string> ChangesOutsideDrives(const HostSnapshot& state) {
  TakeChanges();
  return g_touched.links ? g_guard->ChangesOutsideDrives(state)
                         : g_guard->ChangesOutsideDrivesButLinks(state);
}

bool KnownError(int number) {
  return number == 255 || run_end::RunTimeErrorMessage(number) != run_end::RunTimeErrorMessage(255);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  PutWorldsInMemory();
  unsetenv("COMSPEC");
  g_guard = new GuardedWorld();
  g_world = &g_guard->world();
  // The world goes when the fuzzer ends normally.
  atexit([] { delete g_guard; });
  g_cwd = fs::current_path().string();
  DescribeDrives();
  g_touched.Clear();
  g_targets = LinkTargets();
  // The drives as they are described, and nothing else in them.
  for (size_t root : {0, 2}) {
    TempWorld::EmptyFolder(g_folders[root].path);
    Fill(root);
  }
  const std::string devices = g_world->Prefix() + "/dosdevices";
  g_devices = open(devices.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (g_devices < 0) Fail("cannot open " + devices);
  g_without_z = g_guard->State();
  AddZ();
  g_with_z = g_guard->State();
  g_watch = new WorldWatch();
  WatchDrives(std::vector<bool>(g_folders.size(), true));
  g_watch->Watch(devices, g_folders.size());
  ResetWorld(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<common::Text> lines;
  while (lines.size() < 8 && !input.empty()) {
    size_t end = input.find('\n');
    lines.emplace_back(input.substr(0, end));
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
  }

  std::string screen;
  world::CaptureScreen(&screen);
  for (const common::Text& line : lines) {
    try {
      shell::CommandShell(line);
    } catch (const run_end::RunTimeError& error) {
      if (!KnownError(error.number)) Fail("unknown error " + std::to_string(error.number));
    } catch (const std::exception& error) {
      Fail(std::string("exception: ") + error.what());
    }
  }
  world::CaptureScreen(nullptr);

  char* here = getcwd(nullptr, 0);
  if (!here || g_cwd != here) Fail("the host's current directory moved");
  free(here);
  for (const std::string& change : ChangesOutsideDrives(g_without_z)) Fail(change);

  ResetWorld(true);
  if (!g_drive_c) g_drive_c = SnapshotTree(g_world->DriveC());
  std::vector<common::Text> entries = {"E:\\KAZAA\\"};
  for (const common::Text& line : lines) entries.push_back(common::UpperCase(line));
  const common::PathList paths(std::move(entries));
  world::CaptureScreen(&screen);
  try {
    report::RepairPaths(paths);
  } catch (const run_end::RunTimeError& error) {
    if (!KnownError(error.number)) Fail("unknown error " + std::to_string(error.number));
  } catch (const std::exception& error) {
    Fail(std::string("exception: ") + error.what());
  }
  world::CaptureScreen(nullptr);
  for (const std::string& change : ChangesOutsideDrives(g_with_z)) Fail("repair: " + change);
  // Where the watch saw nothing change on C:, C: is as it was.
  if (g_touched.Drive(0))
    for (const std::string& change : SnapshotChanges(*g_drive_c, SnapshotTree(g_world->DriveC())))
      Fail("repair: " + change);
  ResetWorld(false);
  return 0;
}
