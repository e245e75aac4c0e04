#include "report/path_repair.h"

#include <optional>

#include "platform/run_end/break_flag.h"
#include "platform/shell/command_shell.h"
#include "platform/world/dos_world.h"
#include "report/csv_record.h"
#include "report/report_channels.h"
#include "report/report_texts.h"

namespace report {

namespace {

// Bytes that could lead off the repair drive (a drive, a host path) or
// change a command line (a quote, a wildcard), beside redirection.
constexpr std::string_view kLeadsAstray = ":/\"*?";

// A folder name that could lead off the repair drive or name no single
// folder ends the chain, as redirection does.
bool EndsTheChain(std::string_view segment) {
  return common::HoldsRedirectionOrControl(segment) ||
         segment.find_first_of(kLeadsAstray) != common::Text::npos;
}

// A drive letter of that kind would cancel the ">nul" of the "net use" and
// "subst" lines or have them name another drive.
bool UnfitDrive(std::string_view entry_drive) {
  return common::HoldsRedirectionOrControl(entry_drive) ||
         (!entry_drive.empty() && kLeadsAstray.find(entry_drive[0]) != std::string_view::npos);
}

// A test run shows each command line where the repair would run it.
void Issue(const common::Text& line, bool test_run) {
  if (test_run)
    ShowLine(common::Text(text::kTestRunLine) + line);
  else
    shell::CommandShell(line);
}

// What the record says of a drive letter after "net use" or "subst":
// whether it is there, and whether it stands for the repair drive's root.
common::Text DriveFinding(const common::Text& entry_drive, const common::Text& repair_drive) {
  // Appended piece by piece, not as sums of temporaries: those draw a false
  // -Wrestrict from GCC 12 at -O2.
  common::Text line(text::kCsvDrive);
  line += entry_drive;
  const int drive = entry_drive[0] - 'A';
  if (entry_drive.size() < 2 || entry_drive[1] != ':' || drive < 0 || drive >= 26 ||
      !world::IsDrive(drive)) {
    line += text::kCsvNoDrive;
    return line;
  }
  const int repair = world::DriveOfName(repair_drive);
  const bool same = world::IsDrive(repair) && world::SameHostFolder(world::DosFolder{drive, {}},
                                                                    world::DosFolder{repair, {}});
  line += same ? text::kCsvPointsTo : text::kCsvPointsElsewhere;
  line += repair_drive;
  line += '\\';
  return line;
}

common::Text CurrentDriveFinding() {
  common::Text line(text::kCsvCurrentDrive);
  line += char('A' + world::CurrentDrive());
  line += ':';
  return line;
}

common::Text CurrentFolderFinding() {
  common::Text line(text::kCsvCurrentFolder);
  line += world::DosPathOf(world::CurrentFolder(world::CurrentDrive()));
  return line;
}

common::Text FolderFinding(const common::Text& folder) {
  std::optional<world::DosFolder> found = world::ExistingFolder(folder);
  common::Text line(text::kCsvFolder);
  if (found) {
    line += world::DosPathOf(*found);
    line += text::kCsvFolderThere;
  } else {
    line += folder;
    line += text::kCsvFolderMissing;
  }
  return line;
}

}  // namespace

void RepairPaths(const common::PathList& paths, bool test_run, common::FileNumber csv) {
  const common::Text repair_drive = common::Left(paths[1], 2);
  for (int k = 2; k <= paths.PathCount(); ++k) {
    run_end::BreakCheck();
    const common::Text& entry = paths[k];
    // Each command line, and its row in the record: what it found, looked
    // at only when there is a record and the command ran.
    auto issue = [&](const common::Text& line, auto finding) {
      Issue(line, test_run);
      if (csv != kNoRecord)
        RecordRepairCommand(csv, entry, line,
                            test_run ? common::Text(text::kCsvNotRun) : common::Text(finding()));
    };
    // The entries come from the files' trailers: a text that could redirect
    // or split a command line never reaches one.
    common::Text entry_drive = common::Left(entry, 2);
    if (entry_drive != repair_drive && !UnfitDrive(entry_drive)) {
      auto drive_finding = [&] { return DriveFinding(entry_drive, repair_drive); };
      issue("net use " + entry_drive + " /DELETE >nul", drive_finding);
      issue("subst " + entry_drive + " " + repair_drive + "\\ >nul", drive_finding);
    }
    common::Text remaining = common::Mid(entry, 4);
    issue(repair_drive, CurrentDriveFinding);
    issue("cd " + repair_drive + "\\", CurrentFolderFinding);
    common::Text chain = repair_drive + "\\";
    // Only folders followed by a backslash are made; a name cut off by the
    // prefix length is left alone. A link on the way could lead the chain
    // off every drive.
    for (size_t slash = common::InStr(remaining, "\\"); slash > 0;
         slash = common::InStr(remaining, "\\")) {
      common::Text segment = common::Left(remaining, slash - 1);
      // A test run enters no folder: it looks where the chain would stand.
      if (EndsTheChain(segment) || world::NamesLink(test_run ? chain + segment : segment)) break;
      issue("mkdir " + segment + " >nul", [&] { return FolderFinding(chain + segment); });
      const size_t depth = world::CurrentFolder(world::CurrentDrive()).names.size();
      issue("cd " + segment + " >nul", CurrentFolderFinding);
      // Made, but no folder of the drive to enter (a link or a file put in
      // its place since the look): the chain ends here, as at a link. Dots
      // alone and an empty segment move up or stay, as DOS has them.
      const bool names_one_folder = segment.find_first_not_of(". ") != common::Text::npos;
      if (!test_run && names_one_folder &&
          world::CurrentFolder(world::CurrentDrive()).names.size() != depth + 1)
        break;
      chain += segment + "\\";
      remaining = common::Mid(remaining, slash + 1);
    }
  }
}

}  // namespace report
