#include "app/drive_bounds.h"

#include <optional>
#include <string>

#include "app/app_texts.h"
#include "app/command_interface.h"
#include "app/run_sequence.h"
#include "common/cp850.h"
#include "platform/run_end/run_time_error.h"
#include "platform/world/console.h"
#include "platform/world/dos_world.h"
#include "report/report_channels.h"

namespace {

// A host path as the user types it on the host: backslashes on Windows.
Text ShownHostPath(const std::string& path) {
  Text shown = cp850::FromUtf8(path);
  if (DriveLinkFolder().empty() && shown.size() > 1 && shown[1] == ':')
    for (char& c : shown)
      if (c == '/') c = '\\';
  return shown;
}

// The first letter from D: on that is no drive, for the example.
char FreeLetter() {
  for (int drive = 3; drive < 26; ++drive)
    if (!IsDrive(drive)) return char('A' + drive);
  return 'X';
}

// On the screen and on standard error, then the end of the run.
[[noreturn]] void RefuseLeavingFolder(const Text& words, const Text& folder,
                                      const std::string& leads_to, int status) {
  const Text drive = Text(1, char('A' + DriveOfName(folder))) + ":";
  const Text line = words + folder + Text(app_text::kLeavesDrive) + drive +
                    Text(app_text::kLeavesTo) + ShownHostPath(leads_to) + ".";
  const char letter = FreeLetter();
  Text advice;
  if (!DriveLinkFolder().empty())
    advice = Text(app_text::kLetterByLink) + "'" + ShownHostPath(leads_to) + "' '" +
             ShownHostPath(DriveLinkFolder()) + "/" + char(letter + 'a' - 'A') + ":'";
  else
    advice = Text(app_text::kLetterBySubst) + letter + ": " + ShownHostPath(leads_to);
  for (const Text& shown : {line, advice}) {
    ShowLine(shown);
    // Once where both are the same terminal.
    if (!ErrorOutputIsScreen()) WriteErrorLine(shown);
  }
  EndRun(status);
}

}  // namespace

void RequireMoveFolderOnItsDrive(const RunSettings& settings) {
  if (settings.MoveFolder.empty()) return;
  if (std::optional<std::string> leads_to = NameLeavesDrive(settings.MoveFolder))
    RefuseLeavingFolder(Text(app_text::kMoveFolder), settings.MoveFolder, *leads_to,
                        kRefusedStatus);
}

void RequireScanFolderOnItsDrive(const RunSettings& settings) {
  if (std::optional<std::string> leads_to = NameLeavesDrive(settings.ScanFolder))
    RefuseLeavingFolder(Text(app_text::kNoFolder), settings.ScanFolder, *leads_to,
                        kScanFolderMissingStatus);
}
