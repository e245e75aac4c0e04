// The end-to-end runs against the Windows build under Wine: switched on by
// DATWACHT_WINE_EXE (the host path of datwacht.exe) and
// DATWACHT_WINE_TEMPLATE (a booted Wine prefix whose system files each
// world borrows). Without both the tests run build/datwacht as always.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Where Wine's loader and server are on this host (cmake/wine-paths.cmake).
inline constexpr const char* kWineLoader = DATWACHT_WINE64;
inline constexpr const char* kWineServer = DATWACHT_WINESERVER;

bool UnderWine();
// The host paths of datwacht.exe and of the template prefix; empty when
// not under Wine.
const std::string& WineExe();
const std::string& WineTemplate();

// The registry files and stamp a world's prefix copies from the template.
const std::vector<std::string>& WinePrefixFiles();

// Whether a host path is an entry that Wine itself keeps in a world laid
// out as TempWorld does: its system folders on C: (C:\windows, C:\users),
// the registry and server files of the prefix and its serial port links.
bool WineKeepsEntry(const std::string& path);
// The same under Wine; never under Linux.
bool WinesOwn(const std::string& path);

// Whether a host path is a folder of a world where Wine adds its own
// entries while a run goes: the folder's time then tells nothing of the
// run. Never under Linux.
bool HoldsWinesOwn(const std::string& path);

// A scenario that cannot hold on Windows ends here under Wine, skipped,
// with the reason why.
#define SKIP_UNDER_WINE(reason)                                      \
  do {                                                               \
    if (UnderWine()) GTEST_SKIP() << "not under Wine: " << (reason); \
  } while (false)
