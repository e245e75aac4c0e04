// A Windows program that holds a file open, as a download client holds its
// state file: hold_open PATH opens it for reading and writing, sharing
// nothing, says "held" (or "refused") on its output and keeps the file
// until its input ends.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fputs("usage: hold_open PATH\n", stderr);
    return 2;
  }
  HANDLE file = CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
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
