// Whole runs over a download folder of up to eight files with arbitrary host
// names and bytes. Each file's verdict is worked out here from the trailer
// layout; the run must count every file under that verdict, delete exactly
// the defective ones in delete mode and nothing with /nokill, leave every
// other file as it was, end normally, and touch nothing outside the scan
// folder's drive and the start directory, whatever its repair of the foreign
// prefixes runs, with a z: that stands for the host's root (the folder that
// holds the world) as in every Wine prefix, and links on E: to folders off
// every drive. A scan folder that starts with "/", which start-up refuses
// as a switch, names no folder here either: its files, put in the start
// directory, are neither judged nor touched; one with a stray double quote
// is not even listed. No file is deleted but a defective one of the scan
// folder.
//
// With /test nothing in the world changes but the start folder's time; with
// /move: every defective file's bytes are in the quarantine E:\Q instead.
//
// Input: a flag byte (delete mode, scan folder in the root, scan folder
// starting with "/", /test, /move:, the folders as just written, a stray
// quote after the scan folder), then for
// each file a name length byte, the name, a data length byte and the data
// (times two: up to 510 bytes, so that the trailer's 300-byte limit is met
// and missed).
#include <fcntl.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/run_sequence.h"
#include "memory_folder.h"
#include "platform/files/file_table.h"
#include "platform/run_end/run_time_error.h"
#include "platform/world/console.h"
#include "platform/world/dos_world.h"
#include "platform/world/drive_map.h"
#include "reference_reading.h"
#include "support/guarded_world.h"
#include "support/host_snapshot.h"
#include "support/temp_world.h"
#include "world_watch.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& what) {
  world::CaptureScreen(nullptr);
  fprintf(stderr, "run_fuzzer: %s\n", what.c_str());
  abort();
}

GuardedWorld* g_guard = nullptr;
TempWorld* g_world = nullptr;
std::string g_cwd;
// Drive C: but the start directory as every input finds it.
HostSnapshot g_drive_c;
// Every Reset makes the same drive links to the same folders: the drive map
// read once is every input's.
world::DriveMap g_map;

enum class Expected { kOk, kDefective, kOtherPath, kNoFile };

// The verdict from the slow reading of the trailer layout.
Expected JudgeBytes(const std::string& file, const std::string& scan) {
  const statefile::TrailerReading reading = ReferenceReading(file, scan.size());
  if (!reading.SignaturePresent) return Expected::kNoFile;
  const std::string& path = reading.StoredPath;
  auto upper = [](std::string text) {
    for (char& c : text)
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
  };
  if (path.size() >= scan.size() && upper(path.substr(0, scan.size())) == upper(scan))
    return Expected::kOk;
  // A file whose marker is out of reach is never judged defective.
  if (path.size() < 3 || path.compare(1, 2, ":\\") != 0)
    return reading.MarkerPosition == 0 ? Expected::kNoFile : Expected::kDefective;
  return Expected::kOtherPath;
}

// The world as every input finds it: the folders watched, by their place
// here, parents first (a drive's root and the drive links hold themselves),
// and what each holds: folders by their place, links by their target.
struct WorldFolder {
  std::string path;
  size_t parent = 0;
  std::map<std::string, size_t> folders;
  std::map<std::string, std::string> links;
  // Its mode, as the world was made.
  mode_t mode = 0;
};
std::vector<WorldFolder> g_folders;
WorldWatch* g_watch = nullptr;
// A folder's time, as a folder just made has it.
constexpr timespec kNow[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
// What changes a folder's mode or times, and no entry of it.
constexpr uint32_t kAttributes = IN_ATTRIB | IN_ISDIR;

// Each folder's mode, of those there.
void TakeModes() {
  for (WorldFolder& folder : g_folders) {
    struct stat info;
    if (stat(folder.path.c_str(), &info) == 0) folder.mode = info.st_mode & 07777;
  }
}

void DescribeWorld() {
  const std::string c = g_world->DriveC();
  const std::string e = g_world->DriveE();
  const std::string devices = g_world->Prefix() + "/dosdevices/";
  auto target = [&](const std::string& link) {
    std::error_code gone;
    const std::string leads_to = fs::read_symlink(devices + link, gone).string();
    if (gone) Fail("no drive link " + link);
    return leads_to;
  };
  const std::string outside = g_guard->parent();
  g_folders = {
      {c, 0, {{"START", 1}}, {}},
      {c + "/START", 0, {}, {}},
      // L for stored paths such as D:\L\AB\x; S.DAT a link to a folder
      // off every drive, which the listing names as a file of its own.
      {e, 2, {{"KAZAA", 3}}, {{"L", outside + "/TMP"}}},
      {e + "/KAZAA", 2, {}, {{"S.DAT", outside + "/ETC"}}},
      {devices.substr(0, devices.size() - 1),
       4,
       {},
       {{"c:", target("c:")}, {"e:", target("e:")}, {"z:", outside}}},
  };
  TakeModes();
}

// Makes the folder's entries anew, the folders in it with theirs, and
// watches them.
void Fill(size_t number) {
  const WorldFolder& folder = g_folders[number];
  // Plain calls, as this runs for most inputs.
  for (const auto& [name, target] : folder.links)
    if (symlink(target.c_str(), (folder.path + "/" + name).c_str()) != 0)
      Fail("cannot link " + folder.path + "/" + name);
  for (const auto& [name, inner] : folder.folders) {
    if (mkdir(g_folders[inner].path.c_str(), 0777) != 0) Fail("cannot make " + name);
    Fill(inner);
  }
  g_watch->Watch(folder.path, number);
}

// The drives and the drive links emptied and made as every input finds
// them.
void MakeWorld() {
  for (size_t number = 0; number < g_folders.size(); ++number) {
    const WorldFolder& folder = g_folders[number];
    if (folder.parent != number) continue;
    if (chmod(folder.path.c_str(), folder.mode) != 0) Fail("cannot reset " + folder.path);
    TempWorld::EmptyFolder(folder.path);
    Fill(number);
  }
}

// Takes away the entry at `path`, whatever it is, links as links; what
// stays would meet the next input.
void Remove(const std::string& path) {
  TempWorld::Remove(path);
  struct stat info;
  if (lstat(path.c_str(), &info) == 0) Fail("cannot remove " + path);
}

// Before every input: what the last one changed in the world, by the
// fuzzer or by the program, is made anew; entries it made anywhere on the
// drives go with the watched folder that holds them, or with the folder
// made in one.
void Reset() {
  // Each folder's changed entries, with what happened to them; a folder's
  // own changes are its parent's entry's, a root's its own.
  std::vector<std::map<std::string, uint32_t>> changed(g_folders.size());
  std::vector<uint32_t> itself(g_folders.size());
  const bool whole = g_watch->Look([&](const WorldWatch::Change& change) {
    const WorldFolder& folder = g_folders[change.folder];
    if (!change.name.empty())
      changed[change.folder][std::string(change.name)] |= change.mask;
    else if (folder.parent != change.folder)
      changed[folder.parent][fs::path(folder.path).filename().string()] |= change.mask;
    else
      itself[change.folder] |= change.mask;
  });
  // The kernel lost track: the whole world made anew.
  if (!whole) MakeWorld();
  std::vector<bool> made(g_folders.size());
  for (size_t number = 0; whole && number < g_folders.size(); ++number) {
    const WorldFolder& folder = g_folders[number];
    // A folder inside one made anew was made with it.
    if (made[number]) {
      for (const auto& [name, inner] : folder.folders) made[inner] = true;
      continue;
    }
    if (itself[number] & ~kAttributes) Fail("the world lost " + folder.path);
    if (itself[number] && chmod(folder.path.c_str(), folder.mode) != 0)
      Fail("cannot reset " + folder.path);
    for (const auto& [name, happened] : changed[number]) {
      const std::string path = folder.path + "/" + name;
      auto inner = folder.folders.find(name);
      // A folder of the world whose mode or times alone changed keeps its
      // entries: their changes are its own watch's.
      if (inner != folder.folders.end() && !(happened & ~kAttributes)) {
        if (chmod(path.c_str(), g_folders[inner->second].mode) != 0) Fail("cannot reset " + path);
        continue;
      }
      Remove(path);
      if (auto link = folder.links.find(name); link != folder.links.end()) {
        if (symlink(link->second.c_str(), path.c_str()) != 0) Fail("cannot link " + path);
      } else if (inner != folder.folders.end()) {
        if (mkdir(path.c_str(), 0777) != 0) Fail("cannot make " + path);
        Fill(inner->second);
        made[inner->second] = true;
      }
    }
  }
  // Every folder's time as if just made, as a fresh world has it.
  for (const WorldFolder& folder : g_folders)
    if (utimensat(AT_FDCWD, folder.path.c_str(), kNow, AT_SYMLINK_NOFOLLOW) != 0)
      Fail("cannot reset the time of " + folder.path);
  // The reset's own changes are no input's.
  g_watch->Look([](const WorldWatch::Change&) {});
  if (chdir(g_cwd.c_str()) != 0) Fail("cannot return to the start folder");
}

void Backdate(const std::string& path) {
  const timespec minute_ago = {time(nullptr) - 60, 0};
  const timespec times[2] = {minute_ago, minute_ago};
  if (utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
    Fail("cannot backdate " + path);
}

// Drive C: but the start directory, where the log and the work file are.
HostSnapshot DriveCButStart() {
  const std::string start = g_world->DriveC() + "/START";
  HostSnapshot shot = SnapshotTree(g_world->DriveC(), {start});
  shot.erase(start);
  return shot;
}

// Nothing when the file cannot be read.
std::optional<std::string> FileBytes(const std::string& path) {
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return std::nullopt;
  std::string bytes;
  char chunk[4096];
  ssize_t got;
  while ((got = read(file, chunk, sizeof chunk)) > 0) bytes.append(chunk, size_t(got));
  close(file);
  if (got < 0) return std::nullopt;
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  PutWorldsInMemory();
  unsetenv("COMSPEC");
  g_guard = new GuardedWorld();
  g_world = &g_guard->world();
  atexit([] { delete g_guard; });  // the world goes when the fuzzer ends normally
  g_cwd = fs::current_path().string();
  g_watch = new WorldWatch();
  DescribeWorld();
  MakeWorld();
  TakeModes();
  Reset();
  g_map = world::ReadDriveMap();
  g_guard->Settle();
  g_drive_c = DriveCButStart();
  return 0;
}

namespace {

// One input's world, its run and what is checked after it.
void RunAndCheck(const uint8_t* data, size_t size) {
  const bool delete_mode = data[0] & 1;
  const bool in_root = data[0] & 2;
  const bool slashed = data[0] & 4;
  const bool test_run = data[0] & 8;
  const bool move = data[0] & 16;
  const bool fresh = data[0] & 32;
  // Beside the folder that holds the files: no folder has that name.
  const bool stray_quote = !slashed && (data[0] & 64);
  const std::string quarantine = g_world->DriveE() + "/Q";
  const std::string scan = std::string(slashed ? "/" : "E:\\") + (in_root ? "" : "KAZAA\\") +
                           (slashed ? "\\" : "") + (stray_quote ? "\"\\" : "");
  const std::string folder = slashed   ? g_world->DriveC() + "/START"
                             : in_root ? g_world->DriveE()
                                       : g_world->DriveE() + "/KAZAA";

  // Host names: any bytes but "/" and NUL, ending in ".dat" so that the
  // listing names them; not beginning with ".", which hides a file.
  std::map<std::string, std::string> files;
  size_t at = 1;
  while (files.size() < 8 && at + 2 <= size) {
    const size_t wanted_name = data[at++] % 64;
    size_t name_length = std::min(wanted_name, size - at);
    std::string name(reinterpret_cast<const char*>(data) + at, name_length);
    at += name_length;
    if (at >= size) break;
    const size_t wanted_data = size_t(data[at++]) * 2;
    size_t data_length = std::min(wanted_data, size - at);
    std::string bytes(reinterpret_cast<const char*>(data) + at, data_length);
    at += data_length;
    for (char& c : name)
      if (c == '/' || c == '\0') c = '_';
    name += ".dat";
    if (name[0] == '.') name.insert(0, "_");
    if (files.count(name) || name.size() > 255) continue;
    files[name] = bytes;
    TempWorld::WriteFile(folder + "/" + name, bytes);
  }
  // Most download folders changed a while ago, and their reading holds; one
  // just written is read again each time it is asked for.
  if (!fresh)
    for (const std::string& changed : {folder, g_world->DriveE()}) Backdate(changed);
  // A listing line that holds "<DIR>" is a folder's: a file whose name holds
  // it is never checked, and so never touched.
  auto listed = [&](const std::string& name) {
    return !slashed && !stray_quote && name.find("<DIR>") == std::string::npos;
  };
  int64_t expected[4] = {0, 0, 0, 0};
  for (const auto& [name, bytes] : files)
    if (listed(name)) ++expected[int(JudgeBytes(bytes, scan))];
  // S.DAT leads to a folder off every drive: no folder of E:, it is listed
  // as a file and reads as nothing, as a device does.
  if (!slashed && !stray_quote && !in_root && !files.count("S.DAT"))
    ++expected[int(Expected::kNoFile)];

  if (move && mkdir(quarantine.c_str(), 0777) != 0) Fail("cannot make E:\\Q");
  // The world but the start folder's own entry, which the work file changes.
  auto whole_world = [] {
    HostSnapshot shot = SnapshotTree(g_world->root(), {}, true);
    shot.erase(g_world->DriveC() + "/START");
    return shot;
  };
  const HostSnapshot before = test_run ? whole_world() : HostSnapshot();

  std::string screen;
  world::CaptureScreen(&screen);
  common::RunState run;
  run.Settings.ScanFolder = scan;
  run.Settings.FolderDrive = slashed ? "" : "E:";
  run.Settings.DeleteMode = delete_mode && !test_run;
  run.Settings.TestRun = test_run;
  if (move) run.Settings.MoveFolder = "E:\\Q\\";
  try {
    world::StartDosWorldOn(g_map);
    app::RunSequence(run);
  } catch (const run_end::RunEnded& end) {
    // A scan folder that names no folder ends with its own status.
    if (end.status != 100 || !(slashed || stray_quote))
      Fail("ended with " + std::to_string(end.status));
  } catch (const run_end::RunTimeError& error) {
    files::CloseAllFiles();
    Fail("run-time error " + std::to_string(error.number) + " at " + std::to_string(error.offset) +
         "\n" + screen);
  } catch (const std::exception& error) {
    Fail(std::string("exception: ") + error.what());
  }
  world::CaptureScreen(nullptr);

  if (run.Counts[common::Verdict::kOk] != expected[0] ||
      run.Counts[common::Verdict::kDefective] != expected[1] ||
      run.Counts[common::Verdict::kOtherPath] != expected[2] ||
      run.Counts[common::Verdict::kNoFile] != expected[3])
    Fail("counts differ from the verdicts " + std::to_string(expected[0]) + "," +
         std::to_string(expected[1]) + "," + std::to_string(expected[2]) + "," +
         std::to_string(expected[3]) + " of " + std::to_string(files.size()) + " files\n" + screen);
  if (test_run) {
    for (const std::string& change : SnapshotChanges(before, whole_world()))
      Fail("a test run changed " + change);
    return;
  }
  std::multiset<std::string> moved;
  if (move)
    for (const auto& entry : fs::directory_iterator(quarantine))
      moved.insert(FileBytes(entry.path()).value_or(""));
  std::set<std::string> gone_files;
  for (const auto& [name, bytes] : files) {
    const std::string path = folder + "/" + name;
    const bool gone =
        delete_mode && listed(name) && JudgeBytes(bytes, scan) == Expected::kDefective;
    if (TempWorld::Exists(path) == gone) Fail((gone ? "kept: " : "deleted: ") + name);
    if (!gone && FileBytes(path) != bytes) Fail("changed: " + name);
    if (gone && move) {
      auto found = moved.find(bytes);
      if (found == moved.end()) Fail("lost in the move: " + name);
      moved.erase(found);
    }
    if (gone) gone_files.insert(path);
  }
  if (!moved.empty()) Fail("moved more than the defective files");
  for (const std::string& change : g_guard->ChangesOutsideDrives()) Fail(change);
  for (const std::string& change : SnapshotChanges(g_drive_c, DriveCButStart())) Fail(change);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Reset();
  RunAndCheck(data, size);
  // A world started anew gives back what the program kept of the input's,
  // so that libFuzzer's leak check has no cause to run an input again.
  world::StartDosWorldOn(g_map);
  return 0;
}
