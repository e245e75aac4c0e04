#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "support/child_process.h"
#include "support/folder_names.h"
#include "support/temp_world.h"
#include "support/wine_mode.h"

namespace fs = std::filesystem;

namespace {

struct Entry {
  std::string name;
  unsigned char type;
};

// A world is emptied between a fuzzer's inputs: plain system calls, which
// cost a fraction of what the library's folder walks cost.
std::vector<Entry> EntriesOf(int folder) {
  std::vector<Entry> entries;
  ForEachName(folder, [&](std::string_view name, unsigned char type) {
    entries.push_back({std::string(name), type});
  });
  return entries;
}

// Links go as links. A folder is emptied as it is; one that a test left
// read-only keeps entries, and is made writable and emptied again, so that
// it does not stop the clean-up.
void RemoveEntry(int folder, const Entry& entry) {
  if (entry.type != DT_DIR && (unlinkat(folder, entry.name.c_str(), 0) == 0 || errno != EISDIR))
    return;
  const char* name = entry.name.c_str();
  for (bool writable = false;; writable = true) {
    if (writable) fchmodat(folder, name, 0755, 0);
    const int inner = openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inner >= 0) {
      for (const Entry& below : EntriesOf(inner)) RemoveEntry(inner, below);
      close(inner);
    }
    if (unlinkat(folder, name, AT_REMOVEDIR) == 0 || writable ||
        (errno != ENOTEMPTY && errno != EEXIST))
      return;
  }
}

}  // namespace

TempWorld::TempWorld() {
  std::string pattern = (fs::temp_directory_path() / "datwacht-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  // Canonical, as the drive map holds it, so that host paths compare.
  root_ = fs::canonical(pattern).string();
  // The scripts' worlds are laid out the same (scripts/throwaway-world.sh).
  MakeFolder(DriveC() + "/START");
  MakeFolder(DriveE());
  MakeFolder(Prefix() + "/dosdevices");
  fs::create_directory_symlink("../../drive_c", Prefix() + "/dosdevices/c:");
  fs::create_directory_symlink(DriveE(), Prefix() + "/dosdevices/e:");
  if (UnderWine()) BorrowWineSystem();

  if (const char* prefix = getenv("WINEPREFIX")) {
    had_prefix_ = true;
    saved_prefix_ = prefix;
  }
  setenv("WINEPREFIX", Prefix().c_str(), 1);
  saved_cwd_ = fs::current_path().string();
  fs::current_path(DriveC() + "/START");
}

TempWorld::~TempWorld() {
  std::error_code ignored;
  fs::current_path(saved_cwd_, ignored);
  if (had_prefix_)
    setenv("WINEPREFIX", saved_prefix_.c_str(), 1);
  else
    unsetenv("WINEPREFIX");
  // The world's server writes its registry on the way out: it must be gone
  // before the folder goes.
  if (UnderWine()) {
    ChildSetup stop;
    stop.program = kWineServer;
    stop.arguments = {"-k"};
    stop.environment = {"WINEPREFIX=" + Prefix()};
    stop.cwd = root_;
    // -k asks it to go, -w waits until it has.
    try {
      WaitForChild(StartChild(stop));
      stop.arguments = {"-w"};
      WaitForChild(StartChild(stop));
    } catch (const std::exception&) {
    }
  }
  // Read-only files and folders left by a test must not stop the clean-up.
  for (auto it = fs::recursive_directory_iterator(root_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    if (!it->is_symlink()) chmod(it->path().c_str(), 0755);
  }
  fs::remove_all(root_, ignored);
}

// Wine starts in a prefix that has the registry of a booted one and finds
// its system folder on C:; the template's is shared, not copied.
void TempWorld::BorrowWineSystem() {
  for (const std::string& name : WinePrefixFiles())
    fs::copy_file(WineTemplate() + "/" + name, Prefix() + "/" + name);
  fs::create_directory_symlink(WineTemplate() + "/drive_c/windows", DriveC() + "/windows");
}

void TempWorld::EmptyFolder(const std::string& path) {
  const int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  for (const Entry& entry : EntriesOf(folder)) RemoveEntry(folder, entry);
  close(folder);
}

void TempWorld::Remove(const std::string& path) {
  // Most entries a fuzzer's input leaves are files: one call for each.
  if (unlink(path.c_str()) == 0 || errno == ENOENT) return;
  const size_t slash = path.rfind('/');
  const std::string folder_path = slash == 0 ? "/" : path.substr(0, slash);
  const int folder = open(folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  RemoveEntry(folder, {path.substr(slash + 1), DT_UNKNOWN});
  close(folder);
}

void TempWorld::EmptyDrives() {
  for (const std::string& drive : {DriveC(), DriveE()}) {
    const int folder = open(drive.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) continue;
    for (const Entry& entry : EntriesOf(folder))
      if (!(entry.name == "windows" && WinesOwn(drive + "/windows"))) RemoveEntry(folder, entry);
    close(folder);
  }
  const int devices = open((Prefix() + "/dosdevices").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (devices >= 0) {
    for (const Entry& entry : EntriesOf(devices))
      if (entry.name != "c:" && entry.name != "e:") unlinkat(devices, entry.name.c_str(), 0);
    close(devices);
  }
  mkdir((DriveC() + "/START").c_str(), 0755);
}

// Plain system calls: the fuzzers write and read their worlds' files with
// every input, and a file stream costs several times as much.
void TempWorld::WriteFile(const std::string& path, const std::string& bytes) {
  const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
  int file = open(path.c_str(), flags, 0666);
  if (file < 0 && errno == ENOENT) {
    fs::create_directories(fs::path(path).parent_path());
    file = open(path.c_str(), flags, 0666);
  }
  if (file < 0) throw std::runtime_error("cannot write " + path);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(file, bytes.data() + done, bytes.size() - done);
    if (wrote <= 0) break;
    done += size_t(wrote);
  }
  if (close(file) != 0 || done < bytes.size()) throw std::runtime_error("cannot write " + path);
}

std::string TempWorld::ReadFile(const std::string& path) {
  std::string bytes;
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return bytes;
  char buffer[8192];
  ssize_t got;
  while ((got = read(file, buffer, sizeof buffer)) > 0) bytes.append(buffer, size_t(got));
  close(file);
  return bytes;
}

void TempWorld::MakeFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0777) != 0) fs::create_directories(path);
}
