#include "platform/shell/dir_listing.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <utility>

#include "common/cp850.h"
#include "platform/files/folder_handle.h"
#include "platform/folder_cache/folder_cache.h"
#include "platform/folder_cache/name_forms.h"
#include "platform/host/host_clock.h"
#include "platform/host/host_files.h"
#include "platform/host/host_folders.h"
#include "platform/read_ahead/read_ahead.h"
#include "platform/run_end/break_flag.h"
#include "platform/shell/shell_texts.h"
#include "platform/world/dos_world.h"

namespace {

struct Totals {
  int64_t files = 0;
  int64_t bytes = 0;
  int64_t folders = 0;
};

// Right-aligned in `width`, and apart from what stands before it.
Text PadLeft(std::string_view text, size_t width) {
  Text padded(text.size() >= width ? 1 : width - text.size(), ' ');
  padded.append(text);
  return padded;
}

Text Grouped(int64_t number) {
  Text digits = std::to_string(number);
  Text grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += '.';
    grouped += digits[i];
  }
  return grouped;
}

// The local time of a stamp; files written together share their second,
// so the last one is kept.
struct LocalTimes {
  bool known = false;
  int64_t time = 0;
  HostLocalTime local{};

  const HostLocalTime& Of(int64_t changed) {
    if (!known || changed != time) {
      local = HostLocalTimeOf(changed);
      time = changed;
      known = true;
    }
    return local;
  }
};

// Two digits as "%02d" writes them, at `at`; gives the count written.
size_t PutTwoDigits(char* at, int value) {
  if (value >= 0 && value < 100) {
    at[0] = char('0' + value / 10);
    at[1] = char('0' + value % 10);
    return 2;
  }
  char digits[16];
  int count = std::snprintf(digits, sizeof digits, "%02d", value);
  std::memcpy(at, digits, size_t(count));
  return size_t(count);
}

// The columns of the date and time, "DD.MM.YY  HH:MM ", into `at`, which
// has room for 64 bytes; gives the count written.
size_t PutStamp(char* at, const HostLocalTime& local) {
  size_t size = PutTwoDigits(at, local.day % 100);
  at[size++] = '.';
  size += PutTwoDigits(at + size, local.month % 100);
  at[size++] = '.';
  size += PutTwoDigits(at + size, (local.year - 1900) % 100);
  at[size++] = ' ';
  at[size++] = ' ';
  size += PutTwoDigits(at + size, local.hour % 100);
  at[size++] = ':';
  size += PutTwoDigits(at + size, local.minute % 100);
  at[size++] = ' ';
  return size;
}

// `text` at `at`, padded with blanks to `width`; gives the end.
char* PutPadded(char* at, std::string_view text, size_t width) {
  if (!text.empty()) std::memcpy(at, text.data(), text.size());
  at += text.size();
  if (text.size() < width) {
    std::memset(at, ' ', width - text.size());
    at += width - text.size();
  }
  return at;
}

// Columns: 1-8 name, 10-12 extension, 13-26 size or <DIR>, 29-36 date,
// 39-43 time, from 45 the long name. Built in `line`, which is reused: a
// listing of many files makes its lines without allocating.
void BuildEntryLine(Text& line, std::string_view short_name, std::string_view size,
                    const HostLocalTime& local, std::string_view long_name) {
  size_t dot =
      short_name == "." || short_name == ".." ? std::string_view::npos : short_name.find('.');
  std::string_view name = short_name.substr(0, dot);
  std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : short_name.substr(dot + 1);
  char stamp[64];
  const size_t stamp_size = PutStamp(stamp, local);
  line.resize(std::max<size_t>(name.size(), 8) + 1 + std::max<size_t>(extension.size(), 3) +
              size.size() + 2 + stamp_size + long_name.size());
  char* at = PutPadded(line.data(), name, 8);
  *at++ = ' ';
  at = PutPadded(at, extension, 3);
  at = PutPadded(at, size, 0);
  at = PutPadded(at, "  ", 0);
  at = PutPadded(at, std::string_view(stamp, stamp_size), 0);
  PutPadded(at, long_name, 0);
}

Text EntryLine(std::string_view short_name, std::string_view size, int64_t changed,
               std::string_view long_name) {
  LocalTimes times;
  Text line;
  BuildEntryLine(line, short_name, size, times.Of(changed), long_name);
  return line;
}

Text FolderField() {
  return "   " + Text(shell_text::kFolderMark) + "      ";
}

}  // namespace

void BuildFileField(Text& field, int64_t size) {
  char digits[24];
  size_t count = size_t(std::to_chars(digits, digits + sizeof digits, size).ptr - digits);
  size_t grouped = count + (count - 1) / 3;
  if (count > kSizeWidth) {
    field.assign(kSizeWidth, '*');
    return;
  }
  // Without the dots when they would leave no blank before the number.
  bool dots = grouped < kSizeWidth;
  char text[kSizeWidth];
  size_t at = kSizeWidth - (dots ? grouped : count);
  std::memset(text, ' ', at);
  for (size_t i = 0; i < count; ++i) {
    if (dots && i > 0 && (count - i) % 3 == 0) text[at++] = '.';
    text[at++] = digits[i];
  }
  field.assign(text, kSizeWidth);
}

namespace {

std::string FirstLineOf(const std::string& path) {
  HostFile file = HostFile::kNone;
  if (OpenHostFileToRead(HostFolder::kNone, path.c_str(), HostReadOpen::kPlain, &file) !=
      HostError::kNone)
    return {};
  char buffer[256];
  size_t got = 0;
  ReadHostFile(file, buffer, sizeof buffer, &got);
  CloseHostFile(file);
  std::string text(buffer, got);
  text = text.substr(0, text.find_first_of("\r\n"));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Wine keeps a drive's label and serial number in these files at its root.
Text VolumeLine(int drive) {
  Text line(shell_text::kVolumeInDrive);
  line += char('A' + drive);
  line += ':';
  std::string label = FirstLineOf(DriveRoot(drive) + "/.windows-label");
  if (label.empty()) return line + Text(shell_text::kHasNoLabel);
  return line + Text(shell_text::kLabelIs) + LongFormOf(label);
}

Text SerialNumber(int drive) {
  const std::string& root = DriveRoot(drive);
  std::string written = FirstLineOf(root + "/.windows-serial");
  uint32_t serial = 0;
  if (written.empty() || std::sscanf(written.c_str(), "%" SCNx32, &serial) != 1) {
    // A number of its own for each drive folder, the same on every run.
    uint32_t hash = 2166136261u;
    for (char c : root) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    serial = hash;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%04X-%04X", unsigned(serial >> 16), unsigned(serial & 0xFFFF));
  return text;
}

void WriteHeader(CommandOutput& output, int drive, const Text& path) {
  WriteCommandLine(output, "");
  WriteCommandLine(output, VolumeLine(drive));
  WriteCommandLine(output, Text(shell_text::kSerialNumber) + SerialNumber(drive));
  WriteCommandLine(output, " " + Text(shell_text::kDirectoryOf) + path);
  WriteCommandLine(output, "");
}

void WriteFooter(CommandOutput& output, const Totals& totals, const std::string& host_folder) {
  Text files = PadLeft(std::to_string(totals.files), 9) + Text(shell_text::kFiles);
  WriteCommandLine(output, files + PadLeft(Grouped(totals.bytes), 14) + Text(shell_text::kBytes));
  Text folders = PadLeft(std::to_string(totals.folders), 9) + Text(shell_text::kFolders);
  WriteCommandLine(output, folders + PadLeft(Grouped(HostFreeBytes(host_folder)), 8) +
                               Text(shell_text::kBytesFree));
}

// "." and ".." of a folder below a root: the folder and its parent.
void ListDots(CommandOutput& output, const DosFolder& folder, std::string_view pattern,
              Totals& totals) {
  DosFolder parent = folder;
  parent.names.pop_back();
  const std::pair<std::string_view, const DosFolder*> dots[] = {{".", &folder}, {"..", &parent}};
  for (const auto& [name, which] : dots) {
    if (!MatchesPattern(pattern, name)) continue;
    HostStatus status;
    StatHostPath(HostPathOf(*which), true, &status);
    WriteCommandLine(output, EntryLine(name, FolderField(), status.changed.seconds, name));
    ++totals.folders;
  }
}

// Plain wildcard matching: "*" any run of characters, "?" one character.
bool Wildcard(std::string_view pattern, std::string_view name) {
  // "*" and a plain tail, as in "*.dat": the end of the name decides.
  if (!pattern.empty() && pattern[0] == '*' &&
      std::none_of(pattern.begin() + 1, pattern.end(),
                   [](char c) { return c == '*' || c == '?'; })) {
    std::string_view tail = pattern.substr(1);
    if (name.size() < tail.size()) return false;
    name.remove_prefix(name.size() - tail.size());
    for (size_t i = 0; i < tail.size(); ++i)
      if (UpperChar(tail[i]) != UpperChar(name[i])) return false;
    return true;
  }
  size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || UpperChar(pattern[p]) == UpperChar(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool MatchesPattern(std::string_view pattern, std::string_view name) {
  if (pattern.empty() || pattern == "*.*") return true;
  if (pattern.size() > 1 && pattern.back() == '.' && pattern.find_first_not_of('.') != pattern.npos)
    return name.find('.') == std::string_view::npos &&
           Wildcard(pattern.substr(0, pattern.size() - 1), name);
  if (Wildcard(pattern, name)) return true;
  // "NAME.*" takes a name without an extension too.
  return pattern.ends_with(".*") && Wildcard(pattern.substr(0, pattern.size() - 2), name);
}

namespace {

// Whether each entry matches `pattern`, by its alias or its long name.
std::vector<bool> EntriesMatching(const std::vector<FolderEntry>& entries,
                                  std::string_view pattern) {
  std::vector<bool> matching(entries.size());
  for (size_t i = 0; i < entries.size(); ++i)
    matching[i] = MatchesPattern(pattern, entries[i].short_name) ||
                  MatchesPattern(pattern, entries[i].long_name);
  return matching;
}

// The files whose lines a reader of the listing takes as entries: no
// folder, "DAT" in the extension's columns, no folder mark in the line.
// `taken` says which of the entries they are.
std::vector<std::string_view> FilesOfEntryLines(const std::vector<FolderEntry>& entries,
                                                const std::vector<bool>& matching,
                                                std::vector<bool>& taken) {
  std::vector<std::string_view> files;
  taken.assign(entries.size(), false);
  for (size_t i = 0; i < entries.size(); ++i) {
    const FolderEntry& entry = entries[i];
    if (!matching[i] || entry.is_folder || !entry.short_name.ends_with(".DAT") ||
        entry.short_name.find(shell_text::kFolderMark) != std::string_view::npos ||
        entry.long_name.find(shell_text::kFolderMark) != std::string_view::npos)
      continue;
    files.push_back(entry.host_name);
    taken[i] = true;
  }
  return files;
}

// The arguments "dir" takes: a name at most, and no switch. Otherwise the
// answer is written and false returned.
bool TakesArguments(const CommandLine& command, CommandOutput& output) {
  const std::vector<Text>& names = command.arguments;
  for (size_t i = 0; i < names.size(); ++i)
    if (command.switches[i]) {
      WriteCommandLine(output, Text(shell_text::kInvalidSwitch) + names[i]);
      return false;
    }
  if (names.size() > 1) {
    WriteCommandLine(output, Text(shell_text::kTooManyParameters) + names[1]);
    return false;
  }
  return true;
}

// The folder a listing lists, and the pattern its entries must match.
struct ListedFolder {
  DosFolder folder;
  Text pattern = "*.*";
};

// What `name` lists: a folder, or the entries of its folder that match its
// last part. A name on no drive or in no folder gets its answer and none.
std::optional<ListedFolder> FindListedFolder(const Text& name, CommandOutput& output) {
  const DosName located = LocateDosName(name);
  if (located.state == NameState::kNoDrive) {
    WriteCommandLine(output, shell_text::kInvalidDrive);
    return std::nullopt;
  }
  if (located.state == NameState::kFound && located.is_folder)
    return ListedFolder{FolderOf(located)};
  if (located.state == NameState::kFound || located.state == NameState::kMissing)
    return ListedFolder{located.folder, located.last};
  Text path = DosPathOf(located.folder);
  if (!located.missing.empty()) {
    if (path.back() != '\\') path += '\\';
    path += located.missing;
  }
  WriteHeader(output, located.folder.drive, path);
  WriteCommandLine(output, shell_text::kFileNotFound);
  return std::nullopt;
}

// What an entry's line shows of it.
struct EntryFacts {
  bool is_folder = false;
  int64_t size = 0;
  int64_t changed = 0;
};

// From the reading, else from the read-ahead's look (`ahead`, when there is
// one), else from the held folder; false when the host does not tell.
// `name` is reused.
bool FactsOf(const FolderEntry& entry, const HostStatus* ahead, HostFolder held, std::string& name,
             EntryFacts& facts) {
  if (entry.status_known) {
    facts = {entry.is_folder, entry.size, entry.changed};
    return true;
  }
  if (ahead) {
    facts = {ahead->kind == HostKind::kFolder, ahead->size, ahead->changed.seconds};
    return true;
  }
  name = entry.host_name;
  HostStatus info;
  if (StatHostName(held, name.c_str(), true, &info) != HostError::kNone &&
      StatHostName(held, name.c_str(), false, &info) != HostError::kNone)
    return false;
  facts = {info.kind == HostKind::kFolder, info.size, info.changed.seconds};
  return true;
}

// The lines of the entries that match `pattern`, counted into `totals`,
// until Ctrl+C cuts the listing short; read ahead when it was announced.
void ListEntries(CommandOutput& output, const std::string& host, std::string_view pattern,
                 uint64_t readings_before, bool read_ahead_announced, Totals& totals) {
  const std::vector<FolderEntry> entries = ListFolderEntries(host, readings_before);
  const std::vector<bool> matching = EntriesMatching(entries, pattern);
  // Each entry is looked up from its folder, not by its whole path; the
  // handle is taken after the reading, which may have found the folder made
  // anew. The files the run then opens from the folder share it.
  bool opened_now = false;
  HostFolder held = FolderHandle(host, &opened_now);
  // The files of the check's listing are read ahead; their status comes
  // from the threads that do it, looked at while the listing is made.
  std::vector<bool> read_ahead;
  if (read_ahead_announced && held != HostFolder::kNone)
    ReadAheadFiles(host, FilesOfEntryLines(entries, matching, read_ahead), held);
  size_t read_ahead_index = 0;
  std::string name;
  const Text folder_field = FolderField();
  Text size_field;
  Text line;
  LocalTimes times;
  EntryFacts facts;
  for (size_t i = 0; i < entries.size(); ++i) {
    const FolderEntry& entry = entries[i];
    // Ctrl+C belongs to the command: it cuts the listing short.
    if (CommandBreakRequested()) break;
    HostStatus looked;
    const bool looked_ahead =
        i < read_ahead.size() && read_ahead[i] && ReadAheadStatusOf(read_ahead_index++, &looked);
    if (!matching[i]) continue;
    if (held == HostFolder::kNone) continue;
    if (!FactsOf(entry, looked_ahead ? &looked : nullptr, held, name, facts)) continue;
    if (facts.is_folder) {
      BuildEntryLine(line, entry.short_name, folder_field, times.Of(facts.changed),
                     entry.long_name);
      ++totals.folders;
    } else {
      BuildFileField(size_field, facts.size);
      BuildEntryLine(line, entry.short_name, size_field, times.Of(facts.changed), entry.long_name);
      ++totals.files;
      totals.bytes += facts.size;
    }
    WriteCommandLine(output, line);
  }
}

}  // namespace

std::optional<DosFolder> ListDirectory(const CommandLine& command, CommandOutput& output) {
  // The entries show what a reading made for this listing found; one made
  // before, even while the name was looked up, may be out of date.
  const uint64_t readings_before = FolderHostReadings();
  // Taken whatever becomes of this listing: one that lists nothing leaves no
  // announcement for a later one.
  const bool read_ahead_announced = ReadAheadThisListing();
  if (!TakesArguments(command, output)) return std::nullopt;
  std::optional<ListedFolder> listed =
      FindListedFolder(command.arguments.empty() ? Text() : command.arguments[0], output);
  if (!listed) return std::nullopt;
  const DosFolder& folder = listed->folder;
  WriteHeader(output, folder.drive, DosPathOf(folder));

  const std::string host = HostPathOf(folder);
  Totals totals;
  if (!folder.names.empty()) ListDots(output, folder, listed->pattern, totals);
  ListEntries(output, host, listed->pattern, readings_before, read_ahead_announced, totals);
  if (CommandBreakRequested()) return std::nullopt;
  if (totals.files == 0 && totals.folders == 0)
    WriteCommandLine(output, shell_text::kFileNotFound);
  else
    WriteFooter(output, totals, host);
  return std::move(listed->folder);
}
