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

namespace app {

namespace {

// A host path as the user types it on the host: backslashes on Windows.
common::Text ShownHostPath(const std::string& path) {
  common::Text shown = common::cp850::FromUtf8(path);
  if (world::DriveLinkFolder().empty() && shown.size() > 1 && shown[1] == ':')
    for (char& c : shown)
      if (c == '/') c = '\\';
  return shown;
}

// The first letter from D: on that is no drive, for the example.
char FreeLetter() {
  for (int drive = 3; drive < 26; ++drive)
    if (!world::IsDrive(drive)) return char('A' + drive);
  return 'X';
}

// On the screen and on standard error, then the end of the run.
[[noreturn]] void RefuseLeavingFolder(const common::Text& words, const common::Text& folder,
                                      const std::string& leads_to, int status) {
  const common::Text drive = common::Text(1, char('A' + world::DriveOfName(folder))) + ":";
  const common::Text line = words + folder + common::Text(text::kLeavesDrive) + drive +
                            common::Text(text::kLeavesTo) + ShownHostPath(leads_to) + ".";
  const char letter = FreeLetter();
  common::Text advice;
  if (!world::DriveLinkFolder().empty())
    advice = common::Text(text::kLetterByLink) + "'" + ShownHostPath(leads_to) + "' '" +
             ShownHostPath(world::DriveLinkFolder()) + "/" + char(letter + 'a' - 'A') + ":'";
  else
    advice = common::Text(text::kLetterBySubst) + letter + ": " + ShownHostPath(leads_to);
  for (const common::Text& shown : {line, advice}) {
    report::ShowLine(shown);
    // Once where both are the same terminal.
    if (!world::ErrorOutputIsScreen()) world::WriteErrorLine(shown);
  }
  run_end::EndRun(status);
}

}  // namespace

void RequireMoveFolderOnItsDrive(const common::RunSettings& settings) {
  if (settings.MoveFolder.empty()) return;
  if (std::optional<std::string> leads_to = world::NameLeavesDrive(settings.MoveFolder))
    RefuseLeavingFolder(common::Text(text::kMoveFolder), settings.MoveFolder, *leads_to,
                        kRefusedStatus);
}

void RequireScanFolderOnItsDrive(const common::RunSettings& settings) {
  if (std::optional<std::string> leads_to = world::NameLeavesDrive(settings.ScanFolder))
    RefuseLeavingFolder(common::Text(text::kNoFolder), settings.ScanFolder, *leads_to,
                        kScanFolderMissingStatus);
}

}  // namespace app
