// What the DOS world knows of host folders: each folder's entries, read from
// the host once and kept for the run, with their CP850 names and 8.3
// aliases. Folders are named by host path.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One entry of a host folder. The views stay valid until the folder changes.
struct FolderEntry {
  std::string_view host_name;   // the bytes on the host (UTF-8)
  std::string_view long_name;   // its CP850 form: "?" for what CP850 lacks
  std::string_view short_name;  // the 8.3 alias, "NAME.EXT", upper-case
  bool is_folder = false;
  // A regular file itself, no link, when the folder was read; false when
  // the folder did not tell.
  bool is_plain_file = false;
};

// The entry that `name` (one CP850 name, no separators) names in `folder`:
// its long name exactly, else in any letter case (a-z), else its alias. A
// name not found rereads the folder only when the host changed it since it
// was read; aliases already given stay.
std::optional<FolderEntry> FindFolderEntry(const std::string& folder, std::string_view name);

// Every entry of `folder`, brought up to date with the host, in the order
// "dir" shows them: long names compared byte for byte after upper-casing a-z.
std::vector<FolderEntry> ListFolderEntries(const std::string& folder);

// What the program changes itself keeps a known folder right without
// reading it again.
void NoteFolderEntryAdded(const std::string& folder, std::string_view host_name);
void NoteFolderEntryRemoved(const std::string& folder, std::string_view host_name);

// Forgets every folder (a new DOS world).
void ForgetFolders();

// Counts the changes to what is known of folders: while it stands still, a
// name found before is found alike.
uint64_t FolderCacheGeneration();

// A handle on a host folder for opening its entries by name, so that the
// host need not walk the folder's whole path for each of them; -1 when none
// can be had. One folder holds a handle at a time; a folder read again gets
// a new one, and a new DOS world none. `opened_now`: the handle was opened
// by this call.
int FolderHandle(std::string_view folder, bool* opened_now);
void ReleaseFolderHandle();

// The CP850 form of a host name: "?" for what CP850 lacks and for control
// bytes, which no DOS name holds and which would break a listing's lines.
std::string LongFormOf(std::string_view host_name);
// Its size, without making it.
size_t LongFormSize(std::string_view host_name);

// The long-name order of "dir".
bool LongNameBefore(std::string_view a, std::string_view b);
