// What only the Win32 side has: UTF-16 names, file times from 1601, share
// modes and the Win32 error codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/host/host_folders.h"
#include "platform/host/win32_error.h"
#include "platform/host/win32_text.h"

namespace {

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
  EXPECT_EQ(WideOf("a\xFF"
                   "b"),
            L"a\uFFFDb");
}

TEST(Win32TextTest, FileTimesCountFrom1601AndSecondsFrom1970) {
  FILETIME epoch = FileTimeOf(0);
  EXPECT_EQ((uint64_t(epoch.dwHighDateTime) << 32) | epoch.dwLowDateTime, 116444736000000000u);
  EXPECT_EQ(HostTimeOf(epoch), (HostTime{0, 0}));
  FILETIME later = FileTimeOf(1000000000);
  EXPECT_EQ(HostTimeOf(later), (HostTime{1000000000, 0}));
  // 100 ns before 1970: the second before, nearly over.
  uint64_t ticks = 116444736000000000u - 1;
  FILETIME before{DWORD(ticks & 0xFFFFFFFF), DWORD(ticks >> 32)};
  EXPECT_EQ(HostTimeOf(before), (HostTime{-1, 999999900}));
}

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
  std::ofstream(file, std::ios::binary) << "held";
  HANDLE held = CreateFileW(file.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  HANDLE second = CreateFileW(file.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_EQ(second, INVALID_HANDLE_VALUE);
  EXPECT_EQ(LastHostError(), HostError::kInUse);
  if (second != INVALID_HANDLE_VALUE) CloseHandle(second);

  HostStatus status;
  std::u8string name = file.u8string();
  EXPECT_EQ(StatHostPath(std::string(name.begin(), name.end()), true, &status), HostError::kNone);
  EXPECT_EQ(status.kind, HostKind::kFile);
  EXPECT_EQ(status.size, 4);
  CloseHandle(held);
  std::filesystem::remove(file);
}

TEST(Win32FoldersTest, DevicesAreNoFiles) {
  HostStatus status;
  ASSERT_EQ(StatHostPath("NUL", true, &status), HostError::kNone);
  EXPECT_EQ(status.kind, HostKind::kDevice);
}

}  // namespace
