// What only the Win32 side has: UTF-16 names, file times from 1601, share
// modes and the Win32 error codes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host/host_drives.h"
#include "platform/host/host_environment.h"
#include "platform/host/host_files.h"
#include "platform/host/host_folders.h"
#include "platform/host/host_names.h"
#include "platform/host/win32_error.h"
#include "platform/host/win32_text.h"

namespace host {

namespace {

// Each pair is converted both ways, so a loss in either direction shows. The empty name takes the
// early return in both functions.
TEST(Win32TextTest, NamesGoToUtf16AndBackUnchanged) {
  struct Case {
    std::string utf8;
    std::wstring wide;
  } cases[] = {
      {"", L""},
      {"A.DAT", L"A.DAT"},
      {"Gr\xC3\xBC\xC3\x9F"
       "e",
       L"Gr\u00FC\u00DFe"},
      // Beyond the basic plane: a surrogate pair in UTF-16.
      {"\xF0\x9F\x98\x80.dat", L"\U0001F600.dat"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WideOf(c.utf8), c.wide) << c.utf8;
    EXPECT_EQ(Utf8Of(c.wide), c.utf8) << c.utf8;
  }
  // A byte that is not UTF-8 becomes U+FFFD, so such a name would not convert back to its bytes.
  // The literal is split because "\xFFb" would be read as one hex escape.
  EXPECT_EQ(WideOf("a\xFF"
                   "b"),
            L"a\uFFFDb");
}

// The words come from the UTF-16 command line whole, where the ANSI code
// page of `argv` has none of their characters, and are split as `argv` is.
TEST(Win32TextTest, TheCommandLinesWordsComeInUtf8SplitAsArgvIs) {
  struct Case {
    const wchar_t* line;
    std::vector<std::string> words;
  } cases[] = {
      {L"datwacht.exe", {}},
      {L"\"C:\\Program Files\\DATWACHT\\datwacht.exe\" E:\\\u00C4RGER /move:C:\\M\u00DCLL",
       {"E:\\\xC3\x84RGER", "/move:C:\\M\xC3\x9CLL"}},
      // Neither the euro sign nor a character beyond the basic plane is in
      // code page 850; each stays one character.
      {L"datwacht E:\\\u20AC\U0001F600", {"E:\\\xE2\x82\xAC\xF0\x9F\x98\x80"}},
      // A lone surrogate has no UTF-8 form.
      {L"datwacht E:\\\xD83D", {"E:\\\xEF\xBF\xBD"}},
      {L"datwacht  \"E:\\My Shared Folder\"   /nokill", {"E:\\My Shared Folder", "/nokill"}},
      // Two backslashes before a quote are one, and the quote ends the word.
      {L"datwacht \"E:\\A B\\\\\" /test", {"E:\\A B\\", "/test"}},
  };
  for (const Case& c : cases) {
    std::optional<std::vector<std::string>> words = ArgumentsOfCommandLine(c.line);
    ASSERT_TRUE(words) << Utf8Of(c.line);
    EXPECT_EQ(*words, c.words) << Utf8Of(c.line);
  }
  // This program's own command line, split alike by the C runtime.
  EXPECT_EQ(HostCommandArguments(__argc, __argv),
            std::vector<std::string>(__argv + 1, __argv + __argc));
}

// The two functions differ in precision: FileTimeOf takes whole seconds, HostTimeOf gives seconds
// and nanoseconds.
TEST(Win32TextTest, FileTimesCountFrom1601AndSecondsFrom1970) {
  FILETIME epoch = FileTimeOf(0);
  // Second 0 is exactly the distance between the two epochs, in ticks of 100 ns. The halves are
  // joined by hand, so the check does not lean on HostTimeOf.
  EXPECT_EQ((uint64_t(epoch.dwHighDateTime) << 32) | epoch.dwLowDateTime, 116444736000000000u);
  EXPECT_EQ(HostTimeOf(epoch), (HostTime{0, 0}));
  FILETIME later = FileTimeOf(1000000000);
  EXPECT_EQ(HostTimeOf(later), (HostTime{1000000000, 0}));
  // 100 ns before 1970: the second before, nearly over.
  uint64_t ticks = 116444736000000000u - 1;
  // One tick before the epoch divides to 0 seconds with a rest of -1. HostTimeOf then borrows a
  // second: the rest becomes 9999999 ticks, which is 999999900 ns, and the seconds become -1.
  // Nanoseconds thus stay from 0 to 999999900 for times before 1970 too.
  FILETIME before{DWORD(ticks & 0xFFFFFFFF), DWORD(ticks >> 32)};
  EXPECT_EQ(HostTimeOf(before), (HostTime{-1, 999999900}));
}

// ERROR_INVALID_FUNCTION has no case in HostErrorOf and shows that such a code falls to kOther.
TEST(Win32ErrorTest, TheCodesTheFileServicesMeetHaveTheirKinds) {
  struct Case {
    DWORD code;
    HostError kind;
  } cases[] = {
      {ERROR_SUCCESS, HostError::kNone},
      {ERROR_FILE_NOT_FOUND, HostError::kNotFound},
      {ERROR_PATH_NOT_FOUND, HostError::kNotFound},
      {ERROR_DIRECTORY, HostError::kNotAFolder},
      {ERROR_ACCESS_DENIED, HostError::kRefused},
      {ERROR_SHARING_VIOLATION, HostError::kInUse},
      {ERROR_LOCK_VIOLATION, HostError::kInUse},
      {ERROR_WRITE_PROTECT, HostError::kReadOnlyDisk},
      {ERROR_DISK_FULL, HostError::kDiskFull},
      {ERROR_HANDLE_DISK_FULL, HostError::kDiskFull},
      {ERROR_FILENAME_EXCED_RANGE, HostError::kNameTooLong},
      {ERROR_TOO_MANY_OPEN_FILES, HostError::kNoHandles},
      {ERROR_FILE_EXISTS, HostError::kExists},
      {ERROR_ALREADY_EXISTS, HostError::kExists},
      {ERROR_NOT_READY, HostError::kNoDevice},
      {ERROR_INVALID_FUNCTION, HostError::kOther},
  };
  for (const Case& c : cases) EXPECT_EQ(HostErrorOf(c.code), c.kind) << c.code;
}

// A state file its client holds open without sharing still shows its
// status: asking for it needs no share.
TEST(Win32FoldersTest, AFileHeldWithoutSharingStillHasItsStatus) {
  std::filesystem::path file = std::filesystem::temp_directory_path() / "datwacht-held.dat";
  // The temporary stream closes at the end of this statement; were it still open, the open without
  // sharing below would fail.
  std::ofstream(file, std::ios::binary) << "held";
  // Share mode 0 refuses each later open that asks to read, write or delete, until this handle
  // closes.
  HANDLE held = CreateFileW(file.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // Proves that the file is really held: without this refusal, the status check below would show
  // nothing.
  HANDLE second = CreateFileW(file.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_EQ(second, INVALID_HANDLE_VALUE);
  // Read before the close below, which could replace the thread's last error.
  EXPECT_EQ(LastHostError(), HostError::kInUse);
  if (second != INVALID_HANDLE_VALUE) CloseHandle(second);

  HostStatus status;
  // The host functions take UTF-8 in a std::string, while u8string gives char8_t, so the bytes are
  // copied over. The path's string() would use the system's code page instead.
  std::u8string name = file.u8string();
  EXPECT_EQ(StatHostPath(std::string(name.begin(), name.end()), true, &status), HostError::kNone);
  EXPECT_EQ(status.kind, HostKind::kFile);
  EXPECT_EQ(status.size, 4);
  // Must come before the removal, since the handle does not share deletion.
  CloseHandle(held);
  std::filesystem::remove(file);
}

// WidePathOf and HostPathFromWide are checked as inverses, for a short path and for one that needs
// the prefix.
TEST(Win32TextTest, PathsMeetWindowsWithBackslashesAndComeBackWithSlashes) {
  EXPECT_EQ(WidePathOf("C:/KAZAA/A.DAT"), L"C:\\KAZAA\\A.DAT");
  EXPECT_EQ(HostPathFromWide(L"C:\\KAZAA\\A.DAT"), "C:/KAZAA/A.DAT");
  EXPECT_EQ(HostPathFromWide(L"\\\\?\\C:\\KAZAA"), "C:/KAZAA");
  // For a share, the eight characters of the prefix are cut off and two backslashes put in front,
  // so the result is an ordinary share path.
  EXPECT_EQ(HostPathFromWide(L"\\\\?\\UNC\\SERVER\\SHARE\\X"), "//SERVER/SHARE/X");
  // A long path takes the form without the limit of 260 characters.
  std::string long_path = "C:/" + std::string(300, 'A');
  // "C:/" and 300 letters make 303 characters, more than the 247 (MAX_PATH - 13) up to which
  // WidePathOf leaves a path without the prefix.
  std::wstring wide = WidePathOf(long_path);
  EXPECT_TRUE(wide.starts_with(L"\\\\?\\C:\\AAA")) << Utf8Of(wide.substr(0, 12));
  EXPECT_EQ(HostPathFromWide(wide), long_path);
}

// Win32 drops a trailing blank or dot from a name and takes a device name
// for the device; names as the program holds them keep their bytes.
TEST(Win32TextTest, ANameWindowsWouldTakeForAnotherGoesInTheExactForm) {
  // The near misses matter as much as the hits. "Nul .dat" is cut at the dot, loses its blank and
  // is compared in capitals, so it is a device name; "COMX" has no digit and "CONFIG" is longer
  // than "CON", so both stay plain. In "C:/KAZAA/../CON.DAT" the ".." ends the check before
  // CON.DAT is reached. A bare "NUL" has no drive in front, so it never gets the prefix and still
  // means the device.
  struct Case {
    const char* path;
    const wchar_t* wide;
  } cases[] = {
      {"C:/KAZAA/Q.DAT", L"C:\\KAZAA\\Q.DAT"},
      {"C:/KAZAA/Q.DAT ", L"\\\\?\\C:\\KAZAA\\Q.DAT "},
      {"C:/KAZAA/Q.DAT.", L"\\\\?\\C:\\KAZAA\\Q.DAT."},
      {"C:/ALT. /Q.DAT", L"\\\\?\\C:\\ALT. \\Q.DAT"},
      {"C:/KAZAA/CON.DAT", L"\\\\?\\C:\\KAZAA\\CON.DAT"},
      {"C:/KAZAA/aux", L"\\\\?\\C:\\KAZAA\\aux"},
      {"C:/KAZAA/Nul .dat", L"\\\\?\\C:\\KAZAA\\Nul .dat"},
      {"C:/KAZAA/COM1.DAT", L"\\\\?\\C:\\KAZAA\\COM1.DAT"},
      {"C:/KAZAA/lpt9.dat", L"\\\\?\\C:\\KAZAA\\lpt9.dat"},
      {"C:/KAZAA/COMX.DAT", L"C:\\KAZAA\\COMX.DAT"},
      {"C:/KAZAA/CONFIG.DAT", L"C:\\KAZAA\\CONFIG.DAT"},
      {"C:/KAZAA/", L"C:\\KAZAA\\"},
      {"C:/", L"C:\\"},
      // "." and ".." are Windows' to resolve.
      {"C:/KAZAA/../CON.DAT", L"C:\\KAZAA\\..\\CON.DAT"},
      {"NUL", L"NUL"},
  };
  for (const Case& c : cases) EXPECT_EQ(WidePathOf(c.path), c.wide) << c.path;
}

// Each name is opened, looked at and deleted as listed, never the file or
// device Win32 would make of it; "Q.DAT" beside them is never touched.
TEST(Win32FilesTest, ANameIsOpenedLookedAtAndDeletedAsListed) {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "datwacht-names";
  std::filesystem::create_directory(folder);
  // The neighbour that "Q.DAT " and "Q.DAT." would turn into if Win32 trimmed them. Its 5 bytes
  // tell it from those two, which hold 6.
  std::ofstream(folder / "Q.DAT", std::ios::binary) << "plain";
  std::u8string folder8 = folder.u8string();
  const std::string path(folder8.begin(), folder8.end());
  for (const char* name :
       {"Q.DAT ", "Q.DAT.", "CON.DAT", "AUX.DAT", "NUL.DAT", "COM1.DAT", "LPT1.DAT", "prn.dat"}) {
    SCOPED_TRACE(name);
    // The prefix is written out here instead of taken from WidePathOf, so a mistake there can't
    // hide by making and looking up the same wrong name.
    std::wstring exact = L"\\\\?\\" + folder.wstring() + L"\\" + WideOf(name);
    HANDLE made = CreateFileW(exact.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    DWORD wrote = 0;
    // Each file holds its own name, so its size and content below prove which file was reached.
    WriteFile(made, name, DWORD(strlen(name)), &wrote, nullptr);
    CloseHandle(made);

    HostFolder held = OpenHostFolder(path);
    ASSERT_NE(held, HostFolder::kNone);
    HostStatus status;
    ASSERT_EQ(StatHostName(held, name, false, &status), HostError::kNone);
    EXPECT_EQ(status.kind, HostKind::kFile);
    EXPECT_EQ(status.size, int64_t(strlen(name)));
    HostFile file = HostFile::kNone;
    ASSERT_EQ(OpenHostFileToRead(held, name, HostReadOpen::kNoWaitNoLink, &file), HostError::kNone);
    // Room for more than the longest name, 8 bytes, so one read would also show content that is
    // too long.
    char bytes[32] = {};
    size_t got = 0;
    EXPECT_EQ(ReadHostFile(file, bytes, sizeof bytes, &got), HostError::kNone);
    EXPECT_EQ(std::string(bytes, got), name);
    CloseHostFile(file);
    // The file's own handles are closed by now, so the name can vanish at once and the next status
    // must be kNotFound.
    EXPECT_EQ(DeleteHostName(held, name), HostError::kNone);
    EXPECT_EQ(StatHostName(held, name, false, &status), HostError::kNotFound);
    // The neighbour must have outlived the deletion with its 5 bytes intact.
    ASSERT_EQ(StatHostName(held, "Q.DAT", false, &status), HostError::kNone);
    EXPECT_EQ(status.size, 5);
    CloseHostFolder(held);
  }
  std::filesystem::remove_all(folder);
}

// Each case: how another handle holds the file, and whether a deletion must
// wait for it.
TEST(Win32FilesTest, AFileOpenElsewhereForWritingOrWithoutDeleteSharingIsHeld) {
  std::filesystem::path file = std::filesystem::temp_directory_path() / "datwacht-share.dat";
  std::u8string name8 = file.u8string();
  const std::string name(name8.begin(), name8.end());
  struct Case {
    DWORD access;
    DWORD share;
    bool read_refused;
    bool held;
  } cases[] = {
      {GENERIC_READ | GENERIC_WRITE, 0, true, true},
      {GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, false, true},
      {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, false, true},
      {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, false, false},
  };
  for (const Case& c : cases) {
    std::ofstream(file, std::ios::binary) << "held";
    HANDLE other = CreateFileW(file.wstring().c_str(), c.access, c.share, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    HostFile mine = HostFile::kNone;
    HostError opened =
        OpenHostFileToRead(HostFolder::kNone, name.c_str(), HostReadOpen::kNoWaitNoLink, &mine);
    EXPECT_EQ(opened, c.read_refused ? HostError::kInUse : HostError::kNone) << c.share;
    if (opened == HostError::kNone) {
      EXPECT_EQ(HostFileHeldElsewhere(mine), c.held) << c.access << " " << c.share;
      CloseHostFile(mine);
    }
    CloseHandle(other);
  }
  // Once free, the check keeps new writers out until the file is closed.
  HostFile mine = HostFile::kNone;
  ASSERT_EQ(OpenHostFileToRead(HostFolder::kNone, name.c_str(), HostReadOpen::kNoWait, &mine),
            HostError::kNone);
  ASSERT_FALSE(HostFileHeldElsewhere(mine));
  HANDLE writer = CreateFileW(file.wstring().c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
  if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
  EXPECT_EQ(DeleteHostName(HostFolder::kNone, name.c_str()), HostError::kNone);
  CloseHostFile(mine);
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(Win32DrivesTest, TheSystemsDrivesAreRootsAndANewOneIsSeenBySubstitution) {
  // The index is the drive letter counted from A, so 2 is C. An empty entry is a free letter.
  std::array<std::string, 26> roots = HostSystemDrives();
  EXPECT_EQ(roots[2], "C:/");
  // Searches from Z (25) down. The loop stops at D (3) without testing it, so the assertion below
  // accepts E to Z only.
  int free_drive = 25;
  while (free_drive > 3 && !roots[free_drive].empty()) --free_drive;
  ASSERT_GT(free_drive, 3) << "no free letter";
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "datwacht-subst";
  std::filesystem::create_directory(folder);
  std::ofstream(folder / "IN.DAT") << "x";
  std::u8string folder8 = folder.u8string();
  ASSERT_TRUE(DefineHostDrive(free_drive, std::string(folder8.begin(), folder8.end())));
  // With 25 free, this is "Z:/".
  const std::string root = std::string(1, char('A' + free_drive)) + ":/";
  EXPECT_EQ(HostSystemDrives()[free_drive], root);
  wchar_t target[1024] = L"";
  // The device functions take the letter and colon without a closing backslash.
  std::wstring designator{wchar_t(L'A' + free_drive), L':'};
  ASSERT_TRUE(QueryDosDeviceW(designator.c_str(), target, 1024));
  EXPECT_EQ(std::wstring(target), L"\\??\\" + folder.wstring());
  // Wine 8 keeps the letter for the session, as Windows does, but reaches
  // files through its own drive links only.
  bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  HostStatus status;
  if (!wine) {
    EXPECT_EQ(StatHostPath(root + "IN.DAT", true, &status), HostError::kNone);
  }
  // The letter comes from a substitution, not from a network connection, so cancelling one must
  // report failure.
  EXPECT_FALSE(CancelHostNetworkDrive(free_drive));
  // The letter would outlast the process, so the test takes it back itself, before its folder
  // goes.
  DefineDosDeviceW(DDD_REMOVE_DEFINITION, designator.c_str(), nullptr);
  std::filesystem::remove_all(folder);
}

// Windows tells size and time with the names, which spares "dir" a status
// call per entry.
TEST(Win32FoldersTest, AReadingTellsEachPlainEntrysStatus) {
  // One file and one folder, since the status must come with both kinds of entry.
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "datwacht-reading";
  std::filesystem::create_directory(folder);
  std::ofstream(folder / "A.DAT", std::ios::binary) << "abcd";
  std::filesystem::create_directory(folder / "SUB");
  std::u8string name8 = folder.u8string();
  const std::string path(name8.begin(), name8.end());
  HostStatus own;
  HostFolderReading* reading = StartHostFolderReading(path, &own);
  ASSERT_NE(reading, nullptr);
  HostFolderEntry entry;
  int seen = 0;
  while (NextHostFolderEntry(reading, &entry)) {
    ++seen;
    HostStatus status;
    // Asks for the same entry's status on its own, as the measure for what the reading told.
    ASSERT_EQ(StatHostPath(path + "/" + std::string(entry.name), true, &status), HostError::kNone);
    EXPECT_TRUE(entry.status_known) << entry.name;
    EXPECT_EQ(entry.changed, status.changed) << entry.name;
    // The size is compared for the file alone: "abcd" is 4 bytes, while a folder's size is not
    // fixed by the test.
    if (!entry.is_folder) {
      EXPECT_EQ(entry.size, 4) << entry.name;
    }
  }
  EndHostFolderReading(reading);
  // Two are A.DAT and SUB, so "." and ".." must not be handed out. The count also keeps an empty
  // reading from passing unnoticed.
  EXPECT_EQ(seen, 2);
  std::filesystem::remove_all(folder);
}

// A bare "NUL" is the device itself, unlike the NUL.DAT made in a folder above. Asking for its
// status must succeed and tell the kind, not fail.
TEST(Win32FoldersTest, DevicesAreNoFiles) {
  HostStatus status;
  ASSERT_EQ(StatHostPath("NUL", true, &status), HostError::kNone);
  EXPECT_EQ(status.kind, HostKind::kDevice);
}

}  // namespace

}  // namespace host
