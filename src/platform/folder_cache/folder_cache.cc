#include "platform/folder_cache/folder_cache.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <unordered_map>

#include "platform/folder_cache/dir_order.h"
#include "platform/folder_cache/folder_stamp.h"
#include "platform/folder_cache/name_forms.h"
#include "platform/folder_cache/name_index.h"
#include "platform/folder_cache/short_names.h"
#include "platform/host/host_folders.h"
#include "platform/host/host_paths.h"

namespace folder_cache {

namespace {

// Kept small: a folder of 100,000 entries must stay at a few megabytes. A
// CP850 name that differs from the host name follows it in the names.
struct StoredEntry {
  uint32_t host_at = 0;
  uint16_t host_size = 0;
  uint16_t long_size = 0;
  char short_name[13] = {};
  bool long_apart : 1 = false;
  bool is_folder : 1 = false;
  bool is_plain_file : 1 = false;
  bool removed : 1 = false;
  bool status_known : 1 = false;
  int64_t size = 0;
  int64_t changed = 0;
};

struct Folder {
  bool listed = false;  // false: missing or unreadable on the host
  FolderStamp stamp;    // taken when it was read
  std::string names;    // host names and, where they differ, CP850 names
  std::vector<StoredEntry> entries;
  // Each entry under its upper-cased long name and under its alias (see
  // Filed), so that one probe finds a name typed either way; an alias that
  // is the long name upper-cased is found by the long name alone.
  NameIndex index;
  size_t filed = 0;  // the numbers in the index
  // Entry numbers in dir's order; empty when entries were added since.
  std::vector<uint32_t> order;
  // Which reading from the host this is (see FolderHostReadings), and
  // whether it told the entries' status.
  uint64_t reading = 0;
  bool told_status = false;
};

std::unordered_map<std::string, Folder> g_folders;
uint64_t g_generation = 0;
uint64_t g_readings = 0;
uint64_t g_host_readings = 0;

// The numbers in a folder's index: odd for an entry's alias.
uint32_t Filed(uint32_t number, bool alias) {
  return number * 2 + (alias ? 1 : 0);
}

std::string_view HostNameOf(const Folder& folder, const StoredEntry& entry) {
  return std::string_view(folder.names).substr(entry.host_at, entry.host_size);
}

std::string_view LongNameOf(const Folder& folder, const StoredEntry& entry) {
  const uint32_t long_at = entry.long_apart ? entry.host_at + entry.host_size : entry.host_at;
  return std::string_view(folder.names).substr(long_at, entry.long_size);
}

FolderEntry ViewOf(const Folder& folder, const StoredEntry& entry, bool with_status = false) {
  FolderEntry view{HostNameOf(folder, entry), LongNameOf(folder, entry), entry.short_name,
                   entry.is_folder, entry.is_plain_file};
  if (with_status) {
    view.status_known = entry.status_known;
    view.size = entry.size;
    view.changed = entry.changed;
  }
  return view;
}

DirOrderName OrderNameOf(const Folder& folder, uint32_t number) {
  const StoredEntry& entry = folder.entries[number];
  return DirOrderName{LongNameOf(folder, entry), HostNameOf(folder, entry), number};
}

bool AliasIsLongName(const Folder& folder, const StoredEntry& entry) {
  return EqualUpper(entry.short_name, LongNameOf(folder, entry));
}

void FileEntry(Folder& folder, uint32_t number) {
  const StoredEntry& entry = folder.entries[number];
  folder.index.Add(HashUpper(LongNameOf(folder, entry)), Filed(number, false));
  ++folder.filed;
  if (AliasIsLongName(folder, entry)) return;
  folder.index.Add(HashUpper(entry.short_name), Filed(number, true));
  ++folder.filed;
}

// Drops removed entries and files the others anew.
void Reindex(Folder& folder) {
  if (std::erase_if(folder.entries, [](const StoredEntry& entry) { return entry.removed; }) > 0)
    folder.order.clear();
  size_t count = 0;
  for (const StoredEntry& entry : folder.entries) count += AliasIsLongName(folder, entry) ? 1 : 2;
  folder.index.Reset(count);
  folder.filed = 0;
  for (uint32_t i = 0; i < folder.entries.size(); ++i) FileEntry(folder, i);
}

// Appends the names; the entry's alias is filled in by the caller.
StoredEntry& AppendEntry(Folder& folder, std::string_view host_name, std::string_view long_name,
                         bool is_folder) {
  StoredEntry& entry = folder.entries.emplace_back();
  entry.host_at = uint32_t(folder.names.size());
  entry.host_size = uint16_t(host_name.size());
  folder.names.append(host_name);
  entry.long_apart = long_name != host_name;
  if (entry.long_apart) folder.names.append(long_name);
  entry.long_size = uint16_t(long_name.size());
  entry.is_folder = is_folder;
  return entry;
}

void SetShortName(StoredEntry& entry, std::string_view alias) {
  size_t size = std::min(alias.size(), sizeof entry.short_name - 1);
  std::memcpy(entry.short_name, alias.data(), size);
  entry.short_name[size] = '\0';
}

// What a name typed leads to in a folder: by its long name (exactly, else the first in
// dir's order of those equal in any letter case), and by its alias, no two live ones alike.
struct Named {
  const StoredEntry* by_name = nullptr;
  const StoredEntry* by_alias = nullptr;
};

Named Lookup(const Folder& folder, std::string_view name) {
  Named named;
  bool exact = false;
  for (NameIndex::Probe probe = folder.index.Find(HashUpper(name)); !probe.Done(); probe.Next()) {
    uint32_t number = probe.Number() / 2;
    const StoredEntry& entry = folder.entries[number];
    if (entry.removed) continue;
    if (probe.Number() % 2 == 1) {
      if (!named.by_alias && EqualUpper(entry.short_name, name)) named.by_alias = &entry;
      continue;
    }
    std::string_view long_name = LongNameOf(folder, entry);
    if (!EqualUpper(long_name, name)) continue;
    if (!named.by_alias && AliasIsLongName(folder, entry)) named.by_alias = &entry;
    bool this_exact = long_name == name;
    const StoredEntry* best = named.by_name;
    if (!best || (this_exact && !exact) ||
        (this_exact == exact &&
         DirOrderBefore(OrderNameOf(folder, number),
                        OrderNameOf(folder, uint32_t(best - folder.entries.data()))))) {
      named.by_name = &entry;
      exact = this_exact;
    }
  }
  return named;
}

const StoredEntry* Find(const Folder& folder, std::string_view name) {
  Named named = Lookup(folder, name);
  return named.by_name ? named.by_name : named.by_alias;
}

StoredEntry* FindByHostName(Folder& folder, std::string_view host_name) {
  std::string converted;
  std::string_view long_name = host_name;
  if (!IsOwnLongForm(host_name)) long_name = converted = LongFormOf(host_name);
  for (NameIndex::Probe probe = folder.index.Find(HashUpper(long_name)); !probe.Done();
       probe.Next()) {
    if (probe.Number() % 2 == 1) continue;
    StoredEntry& entry = folder.entries[probe.Number() / 2];
    if (!entry.removed && HostNameOf(folder, entry) == host_name) return &entry;
  }
  return nullptr;
}

// Puts the entry numbers `numbers` in dir's order of their entries.
void SortNumbersInDirOrder(const Folder& folder, std::vector<uint32_t>& numbers) {
  std::vector<DirOrderName> in_order;
  in_order.reserve(numbers.size());
  for (uint32_t number : numbers) in_order.push_back(OrderNameOf(folder, number));
  SortInDirOrder(in_order);
  for (size_t i = 0; i < in_order.size(); ++i) numbers[i] = in_order[i].number;
}

// Copies the entries and their names in `order` (entry numbers in dir's
// order), which becomes 0, 1, 2, ...: listing the folder then walks memory forward.
void LayOutInOrder(Folder& folder, std::vector<uint32_t>& order) {
  std::vector<StoredEntry> entries;
  entries.reserve(order.size());
  std::string names;
  names.reserve(folder.names.size());
  for (uint32_t number : order) {
    const StoredEntry& old = folder.entries[number];
    StoredEntry& entry = entries.emplace_back(old);
    entry.host_at = uint32_t(names.size());
    names.append(HostNameOf(folder, old));
    if (old.long_apart) names.append(LongNameOf(folder, old));
  }
  folder.entries = std::move(entries);
  folder.names = std::move(names);
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
}

// Reads a folder from the host. Entries known from `known` keep their
// aliases; the new ones get theirs in dir's order.
Folder ReadHostFolder(const std::string& path, Folder* known) {
  Folder folder;
  host::HostStatus status;
  host::HostFolderReading* reading = host::StartHostFolderReading(path, &status);
  if (!reading) {
    // There but unreadable now (no free handle, say): tried again later.
    if (host::StatHostPath(path, true, &status) == host::HostError::kNone)
      folder.stamp = FolderStamp{status.changed, true};
    return folder;
  }
  // Taken before reading, so that a change made meanwhile shows next time.
  folder.stamp = StampOf(status);
  folder.listed = true;
  folder.reading = ++g_host_readings;
  std::vector<uint32_t> fresh;
  std::vector<std::string_view> taken;
  host::HostFolderEntry found;
  std::string converted;
  while (host::NextHostFolderEntry(reading, &found)) {
    std::string_view name = found.name;
    if (name.size() > UINT16_MAX) continue;
    std::string_view long_name = name;
    if (!IsOwnLongForm(name)) long_name = converted = LongFormOf(name);
    StoredEntry& entry = AppendEntry(folder, name, long_name, found.is_folder);
    entry.is_plain_file = found.is_plain_file;
    if (found.status_known) {
      entry.status_known = folder.told_status = true;
      entry.size = found.size;
      entry.changed = found.changed.seconds;
    }
    if (const StoredEntry* before = known ? FindByHostName(*known, name) : nullptr) {
      SetShortName(entry, before->short_name);
      taken.push_back(before->short_name);
    } else {
      fresh.push_back(uint32_t(folder.entries.size() - 1));
    }
  }
  host::EndHostFolderReading(reading);
  SortNumbersInDirOrder(folder, fresh);
  if (fresh.size() == folder.entries.size()) LayOutInOrder(folder, fresh);
  std::vector<std::string_view> long_names;
  long_names.reserve(fresh.size());
  for (uint32_t number : fresh) long_names.push_back(LongNameOf(folder, folder.entries[number]));
  std::vector<ShortName> aliases = MakeShortNames(long_names, taken);
  std::vector<std::string_view>().swap(long_names);
  for (size_t i = 0; i < fresh.size(); ++i) SetShortName(folder.entries[fresh[i]], aliases[i]);
  std::vector<ShortName>().swap(aliases);
  Reindex(folder);
  if (fresh.size() == folder.entries.size()) folder.order = std::move(fresh);
  return folder;
}

Folder& KnownFolder(const std::string& path) {
  auto found = g_folders.find(path);
  if (found != g_folders.end()) return found->second;
  ++g_generation;
  return g_folders.emplace(path, ReadHostFolder(path, nullptr)).first->second;
}

bool HostChanged(const std::string& path, const Folder& folder) {
  return HostChangedSince(path, folder.stamp, folder.listed);
}

// Reads a known folder again. A folder that is there but cannot be read
// this time keeps what was read before.
void Refresh(const std::string& path, Folder& folder) {
  ++g_generation;
  ++g_readings;
  Folder fresh = ReadHostFolder(path, &folder);
  if (!fresh.listed && fresh.stamp.unsettled && folder.listed) {
    folder.stamp.unsettled = true;
    return;
  }
  folder = std::move(fresh);
}

// Read now, or checked against the host.
Folder& CurrentFolder(const std::string& path) {
  auto found = g_folders.find(path);
  if (found == g_folders.end()) return KnownFolder(path);
  Folder& folder = found->second;
  if (HostChanged(path, folder)) Refresh(path, folder);
  return folder;
}

}  // namespace

std::optional<FolderEntry> FindFolderEntry(const std::string& folder_path, std::string_view name) {
  if (name.empty()) return std::nullopt;
  const uint64_t readings_before = g_host_readings;
  Folder& folder = KnownFolder(folder_path);
  if (const StoredEntry* entry = Find(folder, name)) return ViewOf(folder, *entry);
  // A folder read for this very lookup is as the host has it: a folder made
  // just now would otherwise be read twice for every name not in it.
  if (g_host_readings == readings_before && HostChanged(folder_path, folder)) {
    Refresh(folder_path, folder);
    if (const StoredEntry* entry = Find(folder, name)) return ViewOf(folder, *entry);
  }
  return std::nullopt;
}

FolderListing ListFolderEntries(const std::string& folder_path, uint64_t read_after) {
  Folder& folder = CurrentFolder(folder_path);
  bool with_status = read_after != kNoStatus;
  if (with_status && folder.told_status && folder.reading <= read_after)
    Refresh(folder_path, folder);
  // A folder that could not be read again keeps an older reading's status.
  with_status = with_status && folder.reading > read_after;
  if (folder.order.size() != folder.entries.size()) {
    folder.order.resize(folder.entries.size());
    std::iota(folder.order.begin(), folder.order.end(), 0u);
    SortNumbersInDirOrder(folder, folder.order);
  }
  FolderListing listing;
  listing.folder_ = &folder;
  listing.with_status_ = with_status;
  listing.numbers_.reserve(folder.order.size());
  for (uint32_t number : folder.order)
    if (!folder.entries[number].removed) listing.numbers_.push_back(number);
  return listing;
}

FolderEntry FolderListing::operator[](size_t i) const {
  const Folder& folder = *static_cast<const Folder*>(folder_);
  const StoredEntry& entry = folder.entries[numbers_[i]];
  return ViewOf(folder, entry, with_status_);
}

void NoteFolderEntryAdded(const std::string& folder_path, std::string_view host_name,
                          bool made_folder) {
  ++g_generation;
  auto known = g_folders.find(folder_path);
  if (known == g_folders.end()) return;
  Folder& folder = known->second;
  // A folder never read stays so: it is read in full when it is needed.
  if (!folder.listed) return;
  RenewStamp(folder_path, folder.stamp);
  if (host_name.empty() || host_name.size() > UINT16_MAX || FindByHostName(folder, host_name))
    return;
  bool is_folder = made_folder || host::IsHostFolder(host::JoinHostPath(folder_path, host_name));
  std::string long_name = LongFormOf(host_name);
  std::string alias = OwnShortName(long_name);
  if (alias.empty() || Lookup(folder, alias).by_alias) {
    ShortNameStem stem = MakeShortNameStem(long_name);
    uint32_t number = 0;
    do alias = NumberedShortName(stem, ++number);
    while (Lookup(folder, alias).by_alias);
  }
  SetShortName(AppendEntry(folder, host_name, long_name, is_folder), alias);
  folder.order.clear();
  if (folder.index.HasRoomFor(folder.filed + 2))
    FileEntry(folder, uint32_t(folder.entries.size() - 1));
  else
    Reindex(folder);
}

void NoteFolderEntryRemoved(const std::string& folder_path, std::string_view host_name) {
  ++g_generation;
  auto known = g_folders.find(folder_path);
  if (known == g_folders.end()) return;
  Folder& folder = known->second;
  if (!folder.listed) return;
  RenewStamp(folder_path, folder.stamp);
  if (StoredEntry* entry = FindByHostName(folder, host_name)) entry->removed = true;
}

void ForgetFolders() {
  ++g_generation;
  ++g_readings;
  g_folders.clear();
}

uint64_t FolderCacheGeneration() {
  return g_generation;
}

uint64_t FolderReadings() {
  return g_readings;
}

uint64_t FolderHostReadings() {
  return g_host_readings;
}

}  // namespace folder_cache
