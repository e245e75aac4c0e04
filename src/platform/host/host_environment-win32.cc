/*
 * Asks Windows' wide-character calls for the command line, the environment and the current
 * directory, with `argv` as the fallback for the first. The home folder builds on the environment
 * reader. Results too long for their buffer are retried for a variable and given up for the
 * directory.
 */
#include "platform/host/host_environment.h"
#include "platform/host/host_folders.h"
#include "platform/host/win32_text.h"

namespace host {

std::vector<std::string> HostCommandArguments(int argc, char** argv) {
  if (std::optional<std::vector<std::string>> words = ArgumentsOfCommandLine(GetCommandLineW()))
    return *words;
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::optional<std::string> HostEnvironmentValue(const char* name) {
  std::wstring wide_name = WideOf(name);
  std::wstring value(256, L'\0');
  for (;;) {
    // A missing variable and an empty one both give size 0; only the last error tells them apart,
    // so an older one must not linger.
    SetLastError(ERROR_SUCCESS);
    DWORD size = GetEnvironmentVariableW(wide_name.c_str(), value.data(), DWORD(value.size()));
    if (size == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    // Too small: `size` counts the closing zero then.
    if (size < value.size()) return Utf8Of(std::wstring_view(value.data(), size));
    value.resize(size);
  }
}

// The profile folder is Windows' home; HOMEDRIVE and HOMEPATH name it on
// systems that set no USERPROFILE.
std::string HostHomeFolder() {
  if (std::optional<std::string> profile = HostEnvironmentValue("USERPROFILE");
      profile && !profile->empty())
    return *profile;
  std::optional<std::string> drive = HostEnvironmentValue("HOMEDRIVE");
  std::optional<std::string> path = HostEnvironmentValue("HOMEPATH");
  if (drive && path && !path->empty()) return *drive + *path;
  return {};
}

std::string HostCurrentDirectory() {
  // Without a buffer the call returns the size including the closing zero; the second call returns
  // the length without it, or a larger size if the directory has become too long meanwhile.
  DWORD size = GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return {};
  std::wstring here(size, L'\0');
  size = GetCurrentDirectoryW(size, here.data());
  if (size == 0 || size >= here.size()) return {};
  here.resize(size);
  std::string path = Utf8Of(here);
  if (std::optional<std::string> resolved = CanonicalHostPath(path)) return *resolved;
  return path;
}

bool IsHostInterpreterName(std::string_view file_name) {
  if (file_name.size() != 7) return false;
  // Setting bit 0x20 lower-cases a letter ('C', 0x43, becomes 0x63) and leaves the dot, 0x2E, as
  // it is.
  for (size_t i = 0; i < 7; ++i)
    if (char(file_name[i] | 0x20) != "cmd.exe"[i]) return false;
  return true;
}

}  // namespace host
