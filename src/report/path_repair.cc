#include "report/path_repair.h"

#include <optional>

#include "platform/run_end/break_flag.h"
#include "platform/shell/command_shell.h"
#include "platform/world/dos_world.h"
#include "report/csv_record.h"
#include "report/report_channels.h"
#include "report/report_texts.h"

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

// A test run shows each command line where the repair would run it.
void Issue(const Text& line, bool test_run) {
  if (test_run)
    ShowLine(Text(report_text::kTestRunLine) + line);
  else
    CommandShell(line);
}

// What the record says of a drive letter after "net use" or "subst":
// whether it is there, and whether it stands for the repair drive's root.
Text DriveFinding(const Text& entry_drive, const Text& repair_drive) {
  // Appended piece by piece, not as sums of temporaries: those draw a false
  // -Wrestrict from GCC 12 at -O2.
  Text line(report_text::kCsvDrive);
  line += entry_drive;
  const int drive = entry_drive[0] - 'A';
  if (entry_drive.size() < 2 || entry_drive[1] != ':' || drive < 0 || drive >= 26 ||
      !IsDrive(drive)) {
    line += report_text::kCsvNoDrive;
    return line;
  }
  const int repair = DriveOfName(repair_drive);
  const bool same = IsDrive(repair) && SameHostFolder(DosFolder{drive, {}}, DosFolder{repair, {}});
  line += same ? report_text::kCsvPointsTo : report_text::kCsvPointsElsewhere;
  line += repair_drive;
  line += '\\';
  return line;
}

Text CurrentDriveFinding() {
  Text line(report_text::kCsvCurrentDrive);
  line += char('A' + CurrentDrive());
  line += ':';
  return line;
}

Text CurrentFolderFinding() {
  Text line(report_text::kCsvCurrentFolder);
  line += DosPathOf(CurrentFolder(CurrentDrive()));
  return line;
}

Text FolderFinding(const Text& folder) {
  std::optional<DosFolder> found = ExistingFolder(folder);
  Text line(report_text::kCsvFolder);
  if (found) {
    line += DosPathOf(*found);
    line += report_text::kCsvFolderThere;
  } else {
    line += folder;
    line += report_text::kCsvFolderMissing;
  }
  return line;
}

}  // namespace

void RepairPaths(const PathList& paths, bool test_run, FileNumber csv) {
  const Text repair_drive = Left(paths[1], 2);
  for (int k = 2; k <= paths.PathCount(); ++k) {
    BreakCheck();
    const Text& entry = paths[k];
    // Each command line, and its row in the record: what it found, looked
    // at only when there is a record and the command ran.
    auto issue = [&](const Text& line, auto finding) {
      Issue(line, test_run);
      if (csv != kNoRecord)
        RecordRepairCommand(csv, entry, line,
                            test_run ? Text(report_text::kCsvNotRun) : Text(finding()));
    };
    // The entries come from the files' trailers: a text that could redirect
    // or split a command line never reaches one.
    Text entry_drive = Left(entry, 2);
    if (entry_drive != repair_drive && !UnfitDrive(entry_drive)) {
      auto drive_finding = [&] { return DriveFinding(entry_drive, repair_drive); };
      issue("net use " + entry_drive + " /DELETE >nul", drive_finding);
      issue("subst " + entry_drive + " " + repair_drive + "\\ >nul", drive_finding);
    }
    Text remaining = Mid(entry, 4);
    issue(repair_drive, CurrentDriveFinding);
    issue("cd " + repair_drive + "\\", CurrentFolderFinding);
    Text chain = repair_drive + "\\";
    // Only folders followed by a backslash are made; a name cut off by the
    // prefix length is left alone. A link on the way could lead the chain
    // off every drive.
    for (size_t slash = InStr(remaining, "\\"); slash > 0; slash = InStr(remaining, "\\")) {
      Text segment = Left(remaining, slash - 1);
      // A test run enters no folder: it looks where the chain would stand.
      if (EndsTheChain(segment) || NamesLink(test_run ? chain + segment : segment)) break;
      issue("mkdir " + segment + " >nul", [&] { return FolderFinding(chain + segment); });
      const size_t depth = CurrentFolder(CurrentDrive()).names.size();
      issue("cd " + segment + " >nul", CurrentFolderFinding);
      // Made, but no folder of the drive to enter (a link or a file put in
      // its place since the look): the chain ends here, as at a link. Dots
      // alone and an empty segment move up or stay, as DOS has them.
      const bool names_one_folder = segment.find_first_not_of(". ") != Text::npos;
      if (!test_run && names_one_folder && CurrentFolder(CurrentDrive()).names.size() != depth + 1)
        break;
      chain += segment + "\\";
      remaining = Mid(remaining, slash + 1);
    }
  }
}
