#include "report/path_repair.h"

#include "platform/break_flag.h"
#include "platform/dos_world.h"
#include "platform/shell/command_shell.h"

namespace {

// Bytes that could lead off the repair drive (a drive, a host path) or
// change a command line (a quote, a wildcard), beside redirection.
constexpr std::string_view kLeadsAstray = ":/\"*?";

// A folder name that could lead off the repair drive or name no single
// folder ends the chain, as redirection does.
bool EndsTheChain(std::string_view segment) {
  return HoldsRedirectionOrControl(segment) || segment.find_first_of(kLeadsAstray) != Text::npos;
}

// A drive letter of that kind would cancel the ">nul" of the "net use" and
// "subst" lines or have them name another drive.
bool UnfitDrive(std::string_view entry_drive) {
  return HoldsRedirectionOrControl(entry_drive) ||
         (!entry_drive.empty() && kLeadsAstray.find(entry_drive[0]) != std::string_view::npos);
}

}  // namespace

void RepairPaths(const PathList& paths) {
  const Text repair_drive = Left(paths[1], 2);
  for (int k = 2; k <= paths.PathCount(); ++k) {
    BreakCheck();
    const Text& entry = paths[k];
    // The entries come from the files' trailers: a text that could redirect
    // or split a command line never reaches one.
    Text entry_drive = Left(entry, 2);
    if (entry_drive != repair_drive && !UnfitDrive(entry_drive)) {
      CommandShell("net use " + entry_drive + " /DELETE >nul");
      CommandShell("subst " + entry_drive + " " + repair_drive + "\\ >nul");
    }
    Text remaining = Mid(entry, 4);
    CommandShell(repair_drive);
    CommandShell("cd " + repair_drive + "\\");
    // Only folders followed by a backslash are made; a name cut off by the
    // prefix length is left alone. A link on the way could lead the chain
    // off every drive.
    for (size_t slash = InStr(remaining, "\\"); slash > 0; slash = InStr(remaining, "\\")) {
      Text segment = Left(remaining, slash - 1);
      if (EndsTheChain(segment) || NamesLink(segment)) break;
      CommandShell("mkdir " + segment + " >nul");
      CommandShell("cd " + segment + " >nul");
      remaining = Mid(remaining, slash + 1);
    }
  }
}
