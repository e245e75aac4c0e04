// Another Windows program of the session, for the scenarios under Wine:
//   windows_peer hold PATH   opens the file for reading and writing, sharing
//                            nothing; says "held" or "refused" and keeps it
//                            until its input ends
//   windows_peer write PATH  the same, opened for writing and letting others
//                            read, as a download client holds its state file
//   windows_peer target X:   prints what the letter stands for, as the
//                            session's other programs see it, or "none"
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

int Hold(const wchar_t* path, DWORD access, DWORD share) {
  HANDLE file =
      CreateFileW(path, access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  std::fputs(file == INVALID_HANDLE_VALUE ? "refused\n" : "held\n", stdout);
  std::fflush(stdout);
  if (file == INVALID_HANDLE_VALUE) return 1;
  char byte;
  DWORD got = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &got, nullptr) && got > 0) {
  }
  CloseHandle(file);
  return 0;
}

int Target(const wchar_t* letter) {
  wchar_t target[1024];
  if (!QueryDosDeviceW(letter, target, 1024)) {
    std::fputs("none\n", stdout);
    return 1;
  }
  std::wprintf(L"%ls\n", target);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wcscmp(argv[1], L"hold") == 0)
    return Hold(argv[2], GENERIC_READ | GENERIC_WRITE, 0);
  if (argc == 3 && std::wcscmp(argv[1], L"write") == 0)
    return Hold(argv[2], GENERIC_WRITE, FILE_SHARE_READ);
  if (argc == 3 && std::wcscmp(argv[1], L"target") == 0) return Target(argv[2]);
  std::fputs("usage: windows_peer hold PATH | write PATH | target X:\n", stderr);
  return 2;
}
