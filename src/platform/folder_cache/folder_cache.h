// What the DOS world knows of host folders: each folder's entries, read from
// the host once and kept for the run, with their CP850 names and 8.3
// aliases. Folders are named by host path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace folder_cache {

// One entry of a host folder. The views stay valid until the folder changes.
struct FolderEntry {
  std::string_view host_name;   // the bytes on the host (UTF-8)
  std::string_view long_name;   // its CP850 form: "?" for what CP850 lacks
  std::string_view short_name;  // the 8.3 alias, "NAME.EXT", upper-case
  bool is_folder = false;
  // A regular file itself, no link, when the folder was read; false when
  // the folder did not tell.
  bool is_plain_file = false;
  // The entry's size and last change (seconds) as a status gives them, from
  // the reading of the folder, where ListFolderEntries was asked for them
  // and the host told them with the names.
  bool status_known = false;
  int64_t size = 0;
  int64_t changed = 0;
};

// The entry that `name` (one CP850 name, no separators) names in `folder`:
// its long name exactly, else in any letter case (a-z), else its alias. A
// name not found rereads the folder only when the host changed it since it
// was read; aliases already given stay.
std::optional<FolderEntry> FindFolderEntry(const std::string& folder, std::string_view name);

// Every entry of `folder`, brought up to date with the host, in the order
// "dir" shows them (see dir_order.h). With `read_after`, a count that
// FolderHostReadings gave, the entries tell their status as a reading made
// since then found it: a folder whose reading told the status but was made
// before is read again, which costs one call for the folder, not one for
// each file.
constexpr uint64_t kNoStatus = UINT64_MAX;
class FolderListing;
FolderListing ListFolderEntries(const std::string& folder, uint64_t read_after = kNoStatus);

// The entries ListFolderEntries gives, as numbers into what the cache holds
// (a folder of a million entries lists in 4 MB, not 72): each is made when
// it is asked for, and is valid, as the listing is, until the folder changes.
class FolderListing {
 public:
  size_t size() const { return numbers_.size(); }
  bool empty() const { return numbers_.empty(); }
  FolderEntry operator[](size_t i) const;

  class Iterator {
   public:
    FolderEntry operator*() const { return (*listing_)[at_]; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return at_ != other.at_; }

   private:
    friend class FolderListing;
    Iterator(const FolderListing* listing, size_t at) : listing_(listing), at_(at) {}
    const FolderListing* listing_;
    size_t at_;
  };
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, size()); }

 private:
  friend FolderListing ListFolderEntries(const std::string& folder, uint64_t read_after);
  const void* folder_ = nullptr;  // the cache's own record of the folder
  bool with_status_ = false;
  std::vector<uint32_t> numbers_;
};

// Counts the readings of folders from the host.
uint64_t FolderHostReadings();

// What the program changes itself keeps a known folder right without
// reading it again. `made_folder`: the program made the entry as a folder,
// so the host need not be asked what it is.
void NoteFolderEntryAdded(const std::string& folder, std::string_view host_name,
                          bool made_folder = false);
void NoteFolderEntryRemoved(const std::string& folder, std::string_view host_name);

// Forgets every folder (a new DOS world).
void ForgetFolders();

// Counts the changes to what is known of folders: while it stands still, a
// name found before is found alike. Asked above through run_memory
// (DosWorldGeneration), never reset.
uint64_t FolderCacheGeneration();

// Counts the times a folder was read again from the host, and the new DOS
// worlds: a handle on a host folder taken before may lead to another
// folder now. Asked above through run_memory (HeldFolderGeneration).
uint64_t FolderReadings();

}  // namespace folder_cache
