// A drive is a closed world: whatever a stranger who may write one shared
// folder puts in the run's way (a link off the drive as scan folder,
// quarantine, repair folder or state file; a quarantine or a file swapped at
// the last moment; a hard link, a pipe or a socket at the start folder's
// names), the run reaches nothing outside its drives through it, writes
// nothing but its own files, deletes or moves nothing it did not judge, and
// never waits in an open. Each race is held at its moment: by an open gate,
// or, where the program opens nothing, at the system call itself.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/cp850.h"
#include "support/guarded_world.h"
#include "support/host_snapshot.h"
#include "support/inotify_watch.h"
#include "support/open_gate.h"
#include "support/program_deadline.h"
#include "support/run_program.h"
#include "support/run_texts.h"
#include "support/running_program.h"
#include "support/special_files.h"
#include "support/state_files.h"
#include "support/temp_world.h"
#include "support/wine_mode.h"

using common::operator""_cp850;

namespace {

namespace fs = std::filesystem;

// What an open, a read or a write of a watched file shows.
constexpr uint32_t kTouched = IN_OPEN | IN_ACCESS | IN_MODIFY | IN_CLOSE_WRITE;

// The last part of a path the program passed to a system call, read from
// its memory a page at a time (a read that would run into a page not
// mapped fails whole); empty when it cannot be read.
std::string NameInProgram(pid_t pid, uint64_t address) {
  const uint64_t page = uint64_t(sysconf(_SC_PAGESIZE));
  std::string path;
  while (path.size() < 4096) {
    char bytes[4096];
    const size_t count = size_t(std::min<uint64_t>(page - address % page, sizeof bytes));
    iovec here{bytes, count};
    iovec there{reinterpret_cast<void*>(address), count};
    if (process_vm_readv(pid, &here, 1, &there, 1, 0) != ssize_t(count)) return "";
    const size_t end = std::string_view(bytes, count).find('\0');
    path.append(bytes, end == std::string_view::npos ? count : end);
    if (end != std::string_view::npos) break;
    address += count;
  }
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether a system call's entry takes the entry `name` from its folder: it
// unlinks it or renames it elsewhere.
bool TakesAway(pid_t pid, const __ptrace_syscall_info& call, const std::string& name) {
  const uint64_t nr = call.entry.nr;
  int path_argument = -1;
  if (nr == SYS_unlinkat || nr == SYS_renameat || nr == SYS_renameat2) path_argument = 1;
#ifdef SYS_unlink
  if (nr == SYS_unlink || nr == SYS_rename) path_argument = 0;
#endif
  return path_argument >= 0 && NameInProgram(pid, call.entry.args[path_argument]) == name;
}

// Holds a started program, as a debugger would, at the entry of the first
// system call that takes a name from its folder: the moment between the
// last look and the removal, where the program opens nothing a gate could
// hold. Given up, the program goes on with that very call.
class RemovalStop {
 public:
  // Attaches to the program while it waits in an open held by `gate`, lets
  // the open go and keeps the program in the next step it takes.
  RemovalStop(pid_t pid, OpenGate& gate) : pid_(pid) {
    attached_ = ptrace(PTRACE_SEIZE, pid, nullptr, PTRACE_O_TRACESYSGOOD) == 0 &&
                ptrace(PTRACE_INTERRUPT, pid, nullptr, nullptr) == 0;
    gate.Release();
  }
  ~RemovalStop() { GiveUp(); }
  RemovalStop(const RemovalStop&) = delete;
  RemovalStop& operator=(const RemovalStop&) = delete;

  // False where a test may not trace the program (no ptrace here).
  bool attached() const { return attached_; }

  // Runs the program on to the call that takes `name` away, and keeps it
  // there; false when it ended before.
  bool RunTo(const std::string& name) {
    if (!attached_) return false;
    int pass_on = 0;
    for (;;) {
      int status = 0;
      if (!NextStop(&status)) return false;
      const int signal = WSTOPSIG(status);
      if (signal == (SIGTRAP | 0x80)) {
        __ptrace_syscall_info call{};
        if (ptrace(PTRACE_GET_SYSCALL_INFO, pid_, sizeof call, &call) <= 0) return false;
        if (call.op == PTRACE_SYSCALL_INFO_ENTRY && TakesAway(pid_, call, name)) return true;
      } else if (status >> 16 != PTRACE_EVENT_STOP) {
        // A signal on its way to the program reaches it.
        pass_on = signal;
      }
      if (ptrace(PTRACE_SYSCALL, pid_, nullptr, pass_on) != 0) return false;
      pass_on = 0;
    }
  }

  // Lets the program go on untraced.
  void GiveUp() {
    if (!attached_) return;
    attached_ = false;
    if (ptrace(PTRACE_DETACH, pid_, nullptr, nullptr) == 0) return;
    // Running, not in a stop: stopped first, then let go.
    if (ptrace(PTRACE_INTERRUPT, pid_, nullptr, nullptr) != 0) return;
    int status = 0;
    if (NextStop(&status)) ptrace(PTRACE_DETACH, pid_, nullptr, nullptr);
  }

 private:
  // The program's next stop; false when it ended instead, which is left
  // for FinishProgram to collect.
  bool NextStop(int* status) {
    for (;;) {
      siginfo_t info{};
      if (waitid(P_PID, id_t(pid_), &info, WEXITED | WSTOPPED | WNOWAIT | __WALL) != 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (info.si_code == CLD_EXITED || info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED)
        return false;
      return waitpid(pid_, status, __WALL) == pid_ && WIFSTOPPED(*status);
    }
  }

  pid_t pid_;
  bool attached_ = false;
};

// The entries of `folder` whose names the program gives its own passing
// files and folders.
std::vector<std::string> OwnEntriesLeftIn(const std::string& folder) {
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().starts_with(".datwacht-"))
      left.push_back(entry.path().filename().string());
  return left;
}

bool IsEntry(const std::string& path) {
  return fs::exists(fs::symlink_status(path));
}

// Each case in a world beside folders on no drive, which the guard watches:
// Outside() is one of them, where a link leads off the drives.
class ClosedWorldTest : public testing::Test {
 protected:
  TempWorld& World() { return guard_.world(); }
  std::string Kazaa() { return World().DriveE() + "/KAZAA"; }
  std::string Start() { return World().DriveC() + "/START"; }
  std::string Defective() { return Kazaa() + "/KAPUTT.DAT"; }
  std::string Outside() { return guard_.parent() + "/TMP"; }

  // An OK file and a defective one in `folder`.
  void OneOkOneDefective(const std::string& folder) {
    MakeStateFile(folder + "/LIED.DAT", "E:\\KAZAA\\LIED.MP3");
    MakeStateFile(folder + "/KAPUTT.DAT", "..\\KAZAA\\KAPUTT.AVI");
  }

  GuardedWorld guard_;
};

// The folder `at` (below E:) is a link: to a folder off every drive, or to
// one on E: by a relative or an absolute target. One that leads off ends
// the run before anything is changed, with two lines that say where it
// leads and how to give that place a letter; one that stays is used as
// before.
enum class LinkTo { kOffTheDrive, kOnTheDriveRelative, kOnTheDriveAbsolute };

struct FolderLinkCase {
  std::string name;
  std::string at;  // KAZAA, the scan folder, or Q, the quarantine
  LinkTo to;
  bool move;  // with /move:E:\Q
};

void PrintTo(const FolderLinkCase& c, std::ostream* os) {
  *os << c.name;
}

class FolderLinkTest : public ClosedWorldTest,
                       public testing::WithParamInterface<FolderLinkCase> {};

TEST_P(FolderLinkTest, IsRefusedOffTheDriveAndUsedOnIt) {
  SKIP_UNDER_WINE("Wine follows a Unix link wherever it leads");
  const FolderLinkCase& c = GetParam();
  const bool scan = c.at == "KAZAA";
  const std::string target = c.to == LinkTo::kOffTheDrive ? Outside() : World().DriveE() + "/REAL";
  TempWorld::MakeFolder(target);
  fs::create_directory_symlink(c.to == LinkTo::kOnTheDriveRelative ? "REAL" : target,
                               World().DriveE() + "/" + c.at);
  const std::string files = scan ? target : Kazaa();
  const std::string quarantine = scan ? World().DriveE() + "/Q" : target;
  OneOkOneDefective(files);
  std::vector<std::string> arguments = {"E:\\KAZAA"};
  if (c.move) {
    TempWorld::MakeFolder(quarantine);
    arguments.push_back("/move:E:\\Q");
  }
  const std::string judged = TempWorld::ReadFile(files + "/KAPUTT.DAT");
  guard_.Settle();
  const HostSnapshot drives = SnapshotTree(World().root(), {}, true);

  ProgramRun run = RunProgram(arguments, Start());

  if (c.to != LinkTo::kOffTheDrive) {
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(IsEntry(files + "/KAPUTT.DAT"));
    EXPECT_TRUE(IsEntry(files + "/LIED.DAT"));
    std::vector<std::string> lines = {"DEFEKT: KAPUTT.DAT - KAPUTT.AVI"};
    if (c.move) {
      EXPECT_EQ(TempWorld::ReadFile(quarantine + "/KAPUTT.DAT"), judged);
      lines.push_back("        verschoben nach E:\\Q\\KAPUTT.DAT");
    }
    EXPECT_NE(LogBody(Start() + "/datwacht.log").find(Lines(lines)), std::string::npos)
        << LogIn(Start());
    return;
  }
  const std::string words = scan ? "DATWACHT: Ordner E:\\KAZAA\\" : "Zielordner E:\\Q\\";
  const std::string lines =
      Lines({words + std::string(" führt aus Laufwerk E: hinaus nach "_cp850) + Outside() + ".",
             "Einen eigenen Laufwerksbuchstaben gibt ihm ein Link in dosdevices: ln -s '" +
                 Outside() + "' '" + World().Prefix() + "/dosdevices/d:'"});
  EXPECT_EQ(run.status, scan ? 100 : 1);
  EXPECT_TRUE(run.output.ends_with(lines)) << run.output;
  EXPECT_EQ(run.error_output, lines);
  // Nothing changed: no file judged, moved or deleted, no log, no work file.
  EXPECT_EQ(SnapshotChanges(drives, SnapshotTree(World().root(), {}, true)),
            std::vector<std::string>{});
  EXPECT_EQ(guard_.ChangesOutsideDrives(), std::vector<std::string>{});
  EXPECT_EQ(TempWorld::ReadFile(files + "/KAPUTT.DAT"), judged);
  EXPECT_FALSE(IsEntry(Start() + "/datwacht.log"));
}

INSTANTIATE_TEST_SUITE_P(
    Links, FolderLinkTest,
    testing::Values(
        FolderLinkCase{"ScanFolderOffTheDrive", "KAZAA", LinkTo::kOffTheDrive, false},
        FolderLinkCase{"ScanFolderOffTheDriveWithAQuarantine", "KAZAA", LinkTo::kOffTheDrive, true},
        FolderLinkCase{"ScanFolderOnTheDrive", "KAZAA", LinkTo::kOnTheDriveRelative, false},
        FolderLinkCase{"ScanFolderOnTheDriveByItsHostPath", "KAZAA", LinkTo::kOnTheDriveAbsolute,
                       false},
        FolderLinkCase{"QuarantineOffTheDrive", "Q", LinkTo::kOffTheDrive, true},
        FolderLinkCase{"QuarantineOnTheDrive", "Q", LinkTo::kOnTheDriveRelative, true}),
    [](const testing::TestParamInfo<FolderLinkCase>& info) { return info.param.name; });

// The quarantine, checked at the start, is renamed while the run reads the
// defective file, and a link to a folder off every drive takes its name:
// the file still goes into the folder checked, now under its new name, and
// nothing arrives where the link leads, on the same file system as on
// another one (a tmpfs, where the file is copied). Where the copy does not
// fit there, the run ends 61 with the file kept, and nothing of that name
// where the link leads is taken for the copy and removed.
struct QuarantineSwapCase {
  std::string name;
  std::string tmpfs_size;  // empty: the quarantine is on the drive's file system
  int status;              // 61: the tmpfs is too small for the copy
};

void PrintTo(const QuarantineSwapCase& c, std::ostream* os) {
  *os << c.name;
}

class QuarantineSwapTest : public ClosedWorldTest,
                           public testing::WithParamInterface<QuarantineSwapCase> {};

TEST_P(QuarantineSwapTest, TheFileGoesOnlyIntoTheFolderChecked) {
  SKIP_UNDER_WINE("the swap puts a Unix link in place of the folder");
  const QuarantineSwapCase& c = GetParam();
  std::optional<MountedFolder> tmpfs;
  std::string quarantine = World().DriveE() + "/Q";
  std::string dos_quarantine = "E:\\Q";
  if (!c.tmpfs_size.empty()) {
    tmpfs.emplace(World().DriveE() + "/FS", c.tmpfs_size);
    if (!tmpfs->mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    quarantine = World().DriveE() + "/FS/Q";
    dos_quarantine = "E:\\FS\\Q";
  }
  TempWorld::MakeFolder(quarantine);
  MakeStateFile(Defective(), "..\\KAZAA\\KAPUTT.AVI",
                {"--payload", c.status == 61 ? "500000" : "20000"});
  const std::string judged = TempWorld::ReadFile(Defective());
  OpenGate gate(Defective());
  if (!gate.Available()) GTEST_SKIP() << "no open gate without root";
  // Beside it, a file of the name where the link leads, which nobody judged.
  TempWorld::WriteFile(Outside() + "/KAPUTT.DAT", "never judged");
  guard_.Settle();

  RunningProgram running = StartProgram({"E:\\KAZAA", "/move:" + dos_quarantine}, Start());
  const bool held = gate.Hold();
  if (held) {
    fs::rename(quarantine, quarantine + ".OLD");
    fs::create_directory_symlink(Outside(), quarantine);
  }
  gate.Release();
  ProgramRun run = FinishProgramWithin(running, kHungAfterSeconds);

  ASSERT_TRUE(held) << run.output;
  EXPECT_EQ(run.status, c.status) << run.output;
  if (c.status == 0) {
    EXPECT_EQ(TempWorld::ReadFile(quarantine + ".OLD/KAPUTT.DAT"), judged);
    EXPECT_FALSE(IsEntry(Defective()));
  } else {
    EXPECT_TRUE(fs::is_empty(quarantine + ".OLD"));
    EXPECT_EQ(TempWorld::ReadFile(Defective()), judged);
  }
  EXPECT_EQ(guard_.ChangesOutsideDrives(), std::vector<std::string>{});
  EXPECT_EQ(TempWorld::ReadFile(Outside() + "/KAPUTT.DAT"), "never judged");
  EXPECT_EQ(OwnEntriesLeftIn(quarantine + ".OLD"), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Swaps, QuarantineSwapTest,
    testing::Values(QuarantineSwapCase{"OnTheSameFileSystem", "", 0},
                    QuarantineSwapCase{"OntoAnotherFileSystem", "4m", 0},
                    QuarantineSwapCase{"OntoAnotherFileSystemTooSmall", "64k", 61}),
    [](const testing::TestParamInfo<QuarantineSwapCase>& info) { return info.param.name; });

// Another file takes the judged name at the last moment: while the deletion
// opens the file once more (a gate), or at the very call that would take
// the name away (held there as a debugger holds a program). It stays under
// its name with its bytes, nothing goes to the quarantine, the run ends 53,
// and none of the program's passing folders is left behind.
enum class Moment { kTheDeletionsOpen, kTheRemoval };
enum class Step { kDelete, kMove, kMoveOntoAnotherFileSystem };

struct LastMomentCase {
  std::string name;
  Moment moment;
  Step step;
};

void PrintTo(const LastMomentCase& c, std::ostream* os) {
  *os << c.name;
}

class LastMomentSwapTest : public ClosedWorldTest,
                           public testing::WithParamInterface<LastMomentCase> {};

TEST_P(LastMomentSwapTest, TheFileSwappedInStaysUnderItsName) {
  SKIP_UNDER_WINE(
      "Wine opens a file to look at its status, so the gate on its first open stops the run "
      "elsewhere");
  const LastMomentCase& c = GetParam();
  std::optional<MountedFolder> tmpfs;
  std::vector<std::string> arguments = {"E:\\KAZAA"};
  std::string quarantine;
  if (c.step != Step::kDelete) {
    quarantine = World().DriveE() + "/Q";
    if (c.step == Step::kMoveOntoAnotherFileSystem) {
      tmpfs.emplace(quarantine, "4m");
      if (!tmpfs->mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    }
    TempWorld::MakeFolder(quarantine);
    arguments.push_back("/move:E:\\Q");
  }
  MakeStateFile(Kazaa() + "/A.DAT", "E:\\KAZAA\\A.MP3");
  MakeStateFile(Defective(), "..\\KAZAA\\KAPUTT.AVI");
  OpenGate gate(Defective());
  if (!gate.Available()) GTEST_SKIP() << "no open gate without root";
  const std::string beside = World().DriveE() + "/OTHER.DAT";
  MakeStateFile(beside, "E:\\OTHER\\FILE.MP3");
  const std::string other = TempWorld::ReadFile(beside);
  auto swap = [&] {
    fs::copy_file(beside, Defective() + ".new");
    fs::rename(Defective() + ".new", Defective());
  };

  RunningProgram running = StartProgram(arguments, Start());
  // The check's reading, then the deletion's own open.
  bool held = gate.Pass() && gate.Hold();
  bool traced = true;
  if (held && c.moment == Moment::kTheDeletionsOpen) {
    swap();
  } else if (held) {
    RemovalStop stop(running.pid, gate);
    traced = stop.attached();
    held = stop.RunTo("KAPUTT.DAT");
    if (held) swap();
  }
  gate.Release();
  ProgramRun run = FinishProgramWithin(running, kHungAfterSeconds);

  if (!traced) GTEST_SKIP() << "cannot trace the program here";
  ASSERT_TRUE(held) << run.output;
  EXPECT_EQ(run.status, 53);
  const std::string lines = Lines({"OK:     A.DAT - A.MP3", "DEFEKT: KAPUTT.DAT - KAPUTT.AVI"});
  EXPECT_TRUE(MaskAddress(run.output).ends_with(lines + Report("Datei nicht gefunden")))
      << run.output;
  EXPECT_EQ(TempWorld::ReadFile(Defective()), other);
  if (!quarantine.empty()) {
    EXPECT_TRUE(fs::is_empty(quarantine));
  }
  EXPECT_EQ(OwnEntriesLeftIn(Kazaa()), std::vector<std::string>{});
  EXPECT_EQ(OwnEntriesLeftIn(Start()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Swaps, LastMomentSwapTest,
    testing::Values(LastMomentCase{"DeletionAtItsOpen", Moment::kTheDeletionsOpen, Step::kDelete},
                    LastMomentCase{"DeletionAtTheRemoval", Moment::kTheRemoval, Step::kDelete},
                    LastMomentCase{"MoveAtItsOpen", Moment::kTheDeletionsOpen, Step::kMove},
                    LastMomentCase{"MoveAtTheRename", Moment::kTheRemoval, Step::kMove},
                    LastMomentCase{"MoveOntoAnotherFileSystemAtTheRename", Moment::kTheRemoval,
                                   Step::kMoveOntoAnotherFileSystem}),
    [](const testing::TestParamInfo<LastMomentCase>& info) { return info.param.name; });

// Something at the name of the log or the work file in the start folder
// that is no file of a single name: a hard link to a file elsewhere, a
// named pipe, a socket. The run replaces it with a file of its own, never
// opens or writes what was there, never waits, and ends as usual.
enum class Squatter { kHardLink, kPipe, kSocket };

struct StartNameCase {
  std::string name;
  std::string entry;  // in the start folder
  Squatter squatter;
  bool test_run;
};

void PrintTo(const StartNameCase& c, std::ostream* os) {
  *os << c.name;
}

class StartFolderNameTest : public ClosedWorldTest,
                            public testing::WithParamInterface<StartNameCase> {};

TEST_P(StartFolderNameTest, IsReplacedNeverWrittenThrough) {
  SKIP_UNDER_WINE("a hard link, a named pipe or a socket has no Windows counterpart");
  const StartNameCase& c = GetParam();
  MakeStateFile(Kazaa() + "/LIED.DAT", "E:\\KAZAA\\LIED.MP3");
  const std::string at = Start() + "/" + c.entry;
  // The entry's other name lies off every drive.
  const std::string elsewhere = Outside() + "/kept.txt";
  std::string watched = at;
  if (c.squatter == Squatter::kHardLink) {
    TempWorld::WriteFile(elsewhere, "another name's bytes");
    fs::create_hard_link(elsewhere, at);
    watched = elsewhere;
  } else if (c.squatter == Squatter::kPipe) {
    ASSERT_EQ(mkfifo(at.c_str(), 0666), 0);
  } else if (!MakeSocket(at)) {
    GTEST_SKIP() << "cannot make a socket here";
  }
  Watch watch;
  ASSERT_TRUE(watch.Add(watched, kTouched));
  guard_.Settle();

  std::vector<std::string> arguments = {"E:\\KAZAA"};
  if (c.test_run) arguments.push_back("/test");
  RunningProgram running = StartProgram(arguments, Start());
  bool timed_out = false;
  ProgramRun run = FinishProgramWithin(running, kHungAfterSeconds, &timed_out);

  EXPECT_FALSE(timed_out) << "the run waited in an open";
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find(Lines({"OK:     LIED.DAT - LIED.MP3"})), std::string::npos)
      << run.output;
  EXPECT_EQ(watch.Seen() & kTouched, 0u);
  if (c.squatter == Squatter::kHardLink) {
    EXPECT_EQ(TempWorld::ReadFile(elsewhere), "another name's bytes");
    EXPECT_EQ(guard_.ChangesOutsideDrives(), std::vector<std::string>{});
  }
  if (c.entry == "datwacht.log") {
    struct stat log {};
    ASSERT_EQ(lstat(at.c_str(), &log), 0);
    // A pipe still there would hold the reading of the log.
    ASSERT_TRUE(S_ISREG(log.st_mode));
    EXPECT_EQ(log.st_nlink, 1u);
    EXPECT_EQ(LogBody(at),
              Lines({"", "OK:     LIED.DAT - LIED.MP3"}) + Lines(LogSummary({.ok = 1})));
  } else {
    // The work file, the program's own, went at the end.
    EXPECT_FALSE(IsEntry(at));
    if (!c.test_run) {
      EXPECT_NE(LogBody(Start() + "/datwacht.log").find("OK:     LIED.DAT - LIED.MP3"),
                std::string::npos);
    }
  }
  EXPECT_EQ(OwnEntriesLeftIn(Start()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Squatters, StartFolderNameTest,
    testing::Values(
        StartNameCase{"HardLinkAsLog", "datwacht.log", Squatter::kHardLink, false},
        StartNameCase{"HardLinkAsWorkFile", "datwacht.dum", Squatter::kHardLink, false},
        StartNameCase{"HardLinkAsWorkFileOfATestRun", "datwacht.dum", Squatter::kHardLink, true},
        StartNameCase{"PipeAsLog", "datwacht.log", Squatter::kPipe, false},
        StartNameCase{"PipeAsWorkFile", "datwacht.dum", Squatter::kPipe, false},
        StartNameCase{"PipeAsWorkFileOfATestRun", "datwacht.dum", Squatter::kPipe, true},
        StartNameCase{"SocketAsLog", "datwacht.log", Squatter::kSocket, false},
        StartNameCase{"SocketAsWorkFile", "datwacht.dum", Squatter::kSocket, false}),
    [](const testing::TestParamInfo<StartNameCase>& info) { return info.param.name; });

// A test run on state files last read before their last change: reading
// them would move their access time (relatime), and the run keeps it, with
// the read-ahead as with the check's own opens alone.
struct AccessTimeCase {
  std::string name;
  std::vector<std::string> environment;
};

void PrintTo(const AccessTimeCase& c, std::ostream* os) {
  *os << c.name;
}

class AccessTimeTest : public ClosedWorldTest, public testing::WithParamInterface<AccessTimeCase> {
 protected:
  // Last read two days ago, last changed one day ago.
  static void ReadBeforeChanged(const std::string& path) {
    const timespec now = {time(nullptr), 0};
    const timespec times[2] = {{now.tv_sec - 2 * 86400, 0}, {now.tv_sec - 86400, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
  }
  static timespec AccessTime(const std::string& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_atim;
  }
};

TEST_P(AccessTimeTest, ATestRunKeepsEveryAccessTime) {
  SKIP_UNDER_WINE("access times as Linux keeps them");
  // Where reading keeps the time anyway, nothing can show.
  const std::string probe = World().DriveE() + "/probe.txt";
  TempWorld::WriteFile(probe, "probe");
  ReadBeforeChanged(probe);
  const timespec untouched = AccessTime(probe);
  TempWorld::ReadFile(probe);
  if (AccessTime(probe).tv_sec == untouched.tv_sec)
    GTEST_SKIP() << "this file system keeps no access time of a read";
  const std::vector<std::string> files = {"LIED.DAT", "KAPUTT.DAT", "ALT.DAT"};
  MakeStateFile(Kazaa() + "/LIED.DAT", "E:\\KAZAA\\LIED.MP3");
  MakeStateFile(Kazaa() + "/KAPUTT.DAT", "..\\KAZAA\\KAPUTT.AVI");
  MakeStateFile(Kazaa() + "/ALT.DAT", "D:\\KAZAA\\ALT.MP3");
  std::map<std::string, timespec> before;
  for (const std::string& file : files) {
    ReadBeforeChanged(Kazaa() + "/" + file);
    before[file] = AccessTime(Kazaa() + "/" + file);
  }

  ProgramRun run = RunProgram({"E:\\KAZAA", "/test"}, Start(), GetParam().environment);

  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("DEFEKT: KAPUTT.DAT - KAPUTT.AVI"), std::string::npos) << run.output;
  for (const std::string& file : files) {
    const timespec after = AccessTime(Kazaa() + "/" + file);
    EXPECT_EQ(after.tv_sec, before[file].tv_sec) << file;
    EXPECT_EQ(after.tv_nsec, before[file].tv_nsec) << file;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Readings, AccessTimeTest,
    testing::Values(AccessTimeCase{"WithTheReadAhead", {}},
                    AccessTimeCase{"TheCheckAlone", {"DATWACHT_READ_AHEAD=0"}}),
    [](const testing::TestParamInfo<AccessTimeCase>& info) { return info.param.name; });

// The state file P.DAT, beside A.DAT, is a link that leads off the drive
// (to a file beside the world, to the program's own memory, to a sysfs
// file that says it holds 4096 bytes), or a link or a pipe put in place of
// a regular file after the listing (a gate on A.DAT holds the run there).
// It is NOFILE and never opened. A link that stays on the drive is
// followed as before.
struct StateLinkCase {
  std::string name;
  // Makes P.DAT, or what replaces it; gives the host path to watch for
  // opens, or "" where nothing can be watched.
  std::function<std::string(ClosedWorldTest& test, const std::string& p_dat)> make;
  bool swapped_after_listing;
  std::string line;
};

void PrintTo(const StateLinkCase& c, std::ostream* os) {
  *os << c.name;
}

class StateFileLinkTest : public ClosedWorldTest,
                          public testing::WithParamInterface<StateLinkCase> {
 public:
  std::string OutsideFile() { return Outside() + "/victim.dat"; }
  std::string OnTheDrive() { return World().DriveE() + "/OTHER/L.DAT"; }
};

std::string LinkOffTheDrive(ClosedWorldTest& test, const std::string& p_dat) {
  const std::string target = static_cast<StateFileLinkTest&>(test).OutsideFile();
  fs::create_symlink(target, p_dat);
  return target;
}

std::string LinkIfThere(const std::string& target, const std::string& p_dat) {
  if (!fs::exists(target)) return "";
  fs::create_symlink(target, p_dat);
  return target;
}

std::string Pipe(ClosedWorldTest&, const std::string& p_dat) {
  mkfifo(p_dat.c_str(), 0666);
  return p_dat;
}

TEST_P(StateFileLinkTest, OffTheDriveIsNoFileAndNeverOpened) {
  SKIP_UNDER_WINE("Wine follows a Unix link wherever it leads");
  const StateLinkCase& c = GetParam();
  MakeStateFile(Kazaa() + "/A.DAT", "E:\\KAZAA\\A.MP3");
  MakeStateFile(OutsideFile(), "..\\KAZAA\\KAPUTT.AVI");
  MakeStateFile(OnTheDrive(), "E:\\KAZAA\\L.MP3");
  const std::string victim = TempWorld::ReadFile(OutsideFile());
  const std::string p_dat = Kazaa() + "/P.DAT";
  std::optional<OpenGate> gate;
  std::string watched;
  if (c.swapped_after_listing) {
    gate.emplace(Kazaa() + "/A.DAT");
    if (!gate->Available()) GTEST_SKIP() << "no open gate without root";
    MakeStateFile(p_dat, "E:\\KAZAA\\P.MP3");
  }
  Watch watch;
  bool watching = true;
  if (!gate) {
    watched = c.make(*this, p_dat);
    if (!IsEntry(p_dat)) GTEST_SKIP() << "nothing of the kind here";
    if (!watched.empty()) watching = watch.Add(watched, kTouched);
  }
  guard_.Settle();

  RunningProgram running = StartProgram({"E:\\KAZAA"}, Start());
  bool held = true;
  if (gate) {
    held = gate->Hold();
    if (held) {
      const std::string made = p_dat + ".new";
      watched = c.make(*this, made);
      watching = watch.Add(watched, kTouched);
      fs::rename(made, p_dat);
    }
    gate->Release();
  }
  bool timed_out = false;
  ProgramRun run = FinishProgramWithin(running, kHungAfterSeconds, &timed_out);

  ASSERT_TRUE(held) << run.output;
  EXPECT_TRUE(watching) << watched;
  EXPECT_FALSE(timed_out) << "the check waited in the open";
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find(Lines({"OK:     A.DAT - A.MP3", c.line})), std::string::npos)
      << run.output;
  if (!watched.empty()) {
    EXPECT_EQ(watch.Seen() & kTouched, 0u) << watched;
  }
  EXPECT_TRUE(IsEntry(p_dat));
  EXPECT_EQ(TempWorld::ReadFile(OutsideFile()), victim);
  EXPECT_EQ(guard_.ChangesOutsideDrives(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Links, StateFileLinkTest,
    testing::Values(StateLinkCase{"ToAFileOffTheDrive", LinkOffTheDrive, false, "NOFILE: P.DAT"},
                    // The program's own memory cannot be watched from here: the verdict
                    // shows it.
                    StateLinkCase{"ToTheProgramsOwnMemory",
                                  [](ClosedWorldTest&, const std::string& p_dat) {
                                    fs::create_symlink("/proc/self/mem", p_dat);
                                    return std::string();
                                  },
                                  false, "NOFILE: P.DAT"},
                    StateLinkCase{"ToASysfsFile",
                                  [](ClosedWorldTest&, const std::string& p_dat) {
                                    return LinkIfThere(
                                        "/sys/kernel/mm/transparent_hugepage/enabled", p_dat);
                                  },
                                  false, "NOFILE: P.DAT"},
                    StateLinkCase{"OffTheDriveSwappedInAfterTheListing", LinkOffTheDrive, true,
                                  "NOFILE: P.DAT"},
                    StateLinkCase{"PipeSwappedInAfterTheListing", Pipe, true, "NOFILE: P.DAT"},
                    // Followed: its target's stored path is judged; the target is
                    // opened, so it is not watched.
                    StateLinkCase{"StayingOnTheDrive",
                                  [](ClosedWorldTest&, const std::string& p_dat) {
                                    fs::create_symlink("../OTHER/L.DAT", p_dat);
                                    return std::string();
                                  },
                                  false, "OK:     P.DAT - L.MP3"}),
    [](const testing::TestParamInfo<StateLinkCase>& info) { return info.param.name; });

// The repair's chain for the prefix D:\A\BB\X passes the folder E:\A, which
// is a link off the drive from the start, or is renamed and replaced by one
// while the repair reads it for the next segment (a gate on the folder):
// no folder is made off the drives.
struct RepairChainCase {
  std::string name;
  bool swapped_after_its_check;
};

void PrintTo(const RepairChainCase& c, std::ostream* os) {
  *os << c.name;
}

class RepairChainTest : public ClosedWorldTest,
                        public testing::WithParamInterface<RepairChainCase> {};

TEST_P(RepairChainTest, MakesNoFolderOffTheDrives) {
  SKIP_UNDER_WINE("the chain passes a Unix link");
  const RepairChainCase& c = GetParam();
  const std::string a = World().DriveE() + "/A";
  // The prefix is as long as the scan folder E:\KAZAA\ .
  MakeStateFile(Kazaa() + "/ALT.DAT", "D:\\A\\BB\\X.MP3");
  std::optional<OpenGate> gate;
  if (c.swapped_after_its_check) {
    TempWorld::MakeFolder(a);
    gate.emplace(a);
    if (!gate->Available()) GTEST_SKIP() << "no open gate without root";
  } else {
    fs::create_directory_symlink(Outside(), a);
  }
  guard_.Settle();

  RunningProgram running = StartProgram({"E:\\KAZAA"}, Start());
  bool held = true;
  if (gate) {
    held = gate->Hold();
    if (held) {
      fs::rename(a, a + ".OLD");
      fs::create_directory_symlink(Outside(), a);
    }
    gate->Release();
  }
  ProgramRun run = FinishProgramWithin(running, kHungAfterSeconds);

  ASSERT_TRUE(held) << run.output;
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("PFAD:   ALT.DAT (D:\\A\\BB\\X) - .MP3"), std::string::npos)
      << run.output;
  EXPECT_TRUE(fs::is_empty(Outside()));
  EXPECT_EQ(guard_.ChangesOutsideDrives(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Chains, RepairChainTest,
                         testing::Values(RepairChainCase{"ALinkFromTheStart", false},
                                         RepairChainCase{"ALinkPutInItsPlaceAfterItsCheck", true}),
                         [](const testing::TestParamInfo<RepairChainCase>& info) {
                           return info.param.name;
                         });

}  // namespace
