#include "platform/folder_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "common/cp850.h"
#include "common/text.h"
#include "platform/short_names.h"

namespace {

constexpr uint32_t kFree = UINT32_MAX;

// Kept small: a folder of 100,000 entries must stay at a few megabytes.
struct StoredEntry {
  uint32_t host_at = 0;
  uint32_t long_at = 0;
  uint16_t host_size = 0;
  uint16_t long_size = 0;
  char short_name[13] = {};
  bool is_folder = false;
  bool is_plain_file = false;
  bool removed = false;
};

// A slot of a name table: an entry number and the upper half of its name's
// hash, so that a probe reads an entry only when the halves agree.
struct Slot {
  uint32_t number = kFree;
  uint32_t tag = 0;
};

uint32_t TagOf(uint64_t hash) {
  return uint32_t(hash >> 32);
}

struct Folder {
  bool listed = false;  // false: missing or unreadable on the host
  timespec changed{};   // the host folder's modification time when read
  // Changed so lately that a later change may carry the same time: a name
  // not found makes it be read again.
  bool unsettled = false;
  std::string names;  // host names and, where they differ, CP850 names
  std::vector<StoredEntry> entries;
  // Open addressing over entry numbers: by upper-cased long name, by alias.
  std::vector<Slot> by_name;
  std::vector<Slot> by_alias;
  // Entry numbers in dir's order; empty when entries were added since.
  std::vector<uint32_t> order;
  // Each entry's position in `order`, and the position whose alias is tried
  // first: a folder's files are mostly asked for in dir's order.
  std::vector<uint32_t> place;
  uint32_t next_place = 0;
  // Live long names holding "~": without them no alias is a long name.
  uint32_t tilde_names = 0;
};

std::unordered_map<std::string, Folder> g_folders;
uint64_t g_generation = 0;

// The one folder that holds a handle (see FolderHandle). Stale when the
// folder was read again since: another folder may stand there now.
struct Handle {
  std::string folder;
  int fd = -1;
  bool stale = false;
};
Handle g_handle;

std::string_view HostNameOf(const Folder& folder, const StoredEntry& entry) {
  return std::string_view(folder.names).substr(entry.host_at, entry.host_size);
}

std::string_view LongNameOf(const Folder& folder, const StoredEntry& entry) {
  return std::string_view(folder.names).substr(entry.long_at, entry.long_size);
}

std::string_view ShortNameOf(const StoredEntry& entry) {
  return entry.short_name;
}

FolderEntry ViewOf(const Folder& folder, const StoredEntry& entry) {
  return FolderEntry{HostNameOf(folder, entry), LongNameOf(folder, entry), ShortNameOf(entry),
                     entry.is_folder, entry.is_plain_file};
}

uint64_t HashUpper(std::string_view text) {
  uint64_t hash = 14695981039346656037ull;
  for (char c : text) hash = (hash ^ static_cast<unsigned char>(UpperChar(c))) * 1099511628211ull;
  return hash;
}

bool EqualUpper(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  return true;
}

// Dir's order, with the host name last so that equal CP850 forms still have
// a fixed order.
bool EntryBefore(const Folder& folder, uint32_t a, uint32_t b) {
  std::string_view long_a = LongNameOf(folder, folder.entries[a]);
  std::string_view long_b = LongNameOf(folder, folder.entries[b]);
  if (long_a != long_b) return LongNameBefore(long_a, long_b);
  return HostNameOf(folder, folder.entries[a]) < HostNameOf(folder, folder.entries[b]);
}

// The first eight bytes of a name, big-endian and padded with zero bytes,
// which no name holds: keys compare as the names' beginnings do.
uint64_t KeyOf(std::string_view name) {
  uint64_t key = 0;
  for (size_t i = 0; i < 8; ++i)
    key = (key << 8) | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
  return key;
}

// Sorts entry numbers into dir's order. The names are upper-cased once, at
// the offsets where they stand, so that comparing is comparing bytes; most
// pairs are told apart by the keys of their first bytes alone.
void SortInDirOrder(const Folder& folder, std::vector<uint32_t>& numbers) {
  const std::string upper = UpperCase(folder.names);
  auto slice = [](const std::string& names, uint32_t at, uint16_t size) {
    return std::string_view(names).substr(at, size);
  };
  struct Keyed {
    uint64_t key;
    uint32_t number;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(numbers.size());
  for (uint32_t number : numbers) {
    const StoredEntry& entry = folder.entries[number];
    keyed.push_back(Keyed{KeyOf(slice(upper, entry.long_at, entry.long_size)), number});
  }
  std::sort(keyed.begin(), keyed.end(), [&](const Keyed& first, const Keyed& second) {
    if (first.key != second.key) return first.key < second.key;
    const StoredEntry& x = folder.entries[first.number];
    const StoredEntry& y = folder.entries[second.number];
    if (int order =
            slice(upper, x.long_at, x.long_size).compare(slice(upper, y.long_at, y.long_size)))
      return order < 0;
    if (int order = slice(folder.names, x.long_at, x.long_size)
                        .compare(slice(folder.names, y.long_at, y.long_size)))
      return order < 0;
    return slice(folder.names, x.host_at, x.host_size) <
           slice(folder.names, y.host_at, y.host_size);
  });
  for (size_t i = 0; i < keyed.size(); ++i) numbers[i] = keyed[i].number;
}

void Insert(std::vector<Slot>& table, uint64_t hash, uint32_t number) {
  size_t mask = table.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    if (table[slot].number == kFree) {
      table[slot] = Slot{number, TagOf(hash)};
      return;
    }
  }
}

void SetOrder(Folder& folder, std::vector<uint32_t> order) {
  folder.order = std::move(order);
  folder.place.assign(folder.entries.size(), 0);
  for (uint32_t at = 0; at < folder.order.size(); ++at) folder.place[folder.order[at]] = at;
  folder.next_place = 0;
}

void ClearOrder(Folder& folder) {
  folder.order.clear();
  folder.place.clear();
}

bool HasOrder(const Folder& folder) {
  return folder.order.size() == folder.entries.size() &&
         folder.place.size() == folder.entries.size();
}

bool HoldsTilde(std::string_view name) {
  return name.find('~') != std::string_view::npos;
}

// Drops removed entries and builds both tables anew, at most half full.
void Reindex(Folder& folder) {
  if (std::erase_if(folder.entries, [](const StoredEntry& entry) { return entry.removed; }) > 0)
    ClearOrder(folder);
  size_t capacity = 16;
  while (capacity < folder.entries.size() * 2 + 2) capacity *= 2;
  folder.by_name.assign(capacity, Slot{});
  folder.by_alias.assign(capacity, Slot{});
  for (uint32_t i = 0; i < folder.entries.size(); ++i) {
    Insert(folder.by_name, HashUpper(LongNameOf(folder, folder.entries[i])), i);
    Insert(folder.by_alias, HashUpper(ShortNameOf(folder.entries[i])), i);
  }
}

// Appends the names; the entry's alias is filled in by the caller.
StoredEntry& AppendEntry(Folder& folder, std::string_view host_name, std::string_view long_name,
                         bool is_folder) {
  StoredEntry& entry = folder.entries.emplace_back();
  entry.host_at = uint32_t(folder.names.size());
  entry.host_size = uint16_t(host_name.size());
  folder.names.append(host_name);
  if (long_name == host_name) {
    entry.long_at = entry.host_at;
  } else {
    entry.long_at = uint32_t(folder.names.size());
    folder.names.append(long_name);
  }
  entry.long_size = uint16_t(long_name.size());
  entry.is_folder = is_folder;
  if (HoldsTilde(long_name)) ++folder.tilde_names;
  return entry;
}

void SetShortName(StoredEntry& entry, std::string_view alias) {
  size_t size = std::min(alias.size(), sizeof entry.short_name - 1);
  std::memcpy(entry.short_name, alias.data(), size);
  entry.short_name[size] = '\0';
}

// The entry named by its long name: exactly, else in any letter case, the
// first in dir's order.
const StoredEntry* FindByName(Folder& folder, std::string_view name) {
  if (folder.by_name.empty()) return nullptr;
  // An alias asked for is no long name, unless some long name holds a "~".
  if (folder.tilde_names == 0 && HoldsTilde(name)) return nullptr;
  // Equal long names stand together in dir's order: the entry after the
  // last one found is the answer when it is the first of them.
  bool ordered = HasOrder(folder);
  uint32_t next = folder.next_place;
  if (ordered && next < folder.order.size()) {
    const StoredEntry& candidate = folder.entries[folder.order[next]];
    if (!candidate.removed && LongNameOf(folder, candidate) == name &&
        (next == 0 || LongNameOf(folder, folder.entries[folder.order[next - 1]]) != name)) {
      ++folder.next_place;
      return &candidate;
    }
  }
  const StoredEntry* best = nullptr;
  bool best_exact = false;
  size_t mask = folder.by_name.size() - 1;
  uint64_t hash = HashUpper(name);
  for (size_t slot = hash & mask; folder.by_name[slot].number != kFree; slot = (slot + 1) & mask) {
    if (folder.by_name[slot].tag != TagOf(hash)) continue;
    uint32_t number = folder.by_name[slot].number;
    const StoredEntry& entry = folder.entries[number];
    std::string_view long_name = LongNameOf(folder, entry);
    if (entry.removed || !EqualUpper(long_name, name)) continue;
    bool exact = long_name == name;
    if (!best || (exact && !best_exact) ||
        (exact == best_exact && EntryBefore(folder, number, uint32_t(best - &folder.entries[0])))) {
      best = &entry;
      best_exact = exact;
    }
  }
  if (best && ordered) folder.next_place = folder.place[uint32_t(best - &folder.entries[0])] + 1;
  return best;
}

// Live aliases are unique (and upper-case), so the entry after the last one
// found, by name or alias, is the answer whenever it matches.
const StoredEntry* FindByAlias(Folder& folder, std::string_view name) {
  if (folder.by_alias.empty() || name.size() > 12) return nullptr;
  bool ordered = HasOrder(folder);
  if (ordered && folder.next_place < folder.order.size()) {
    const StoredEntry& next = folder.entries[folder.order[folder.next_place]];
    if (!next.removed && EqualUpper(ShortNameOf(next), name)) {
      ++folder.next_place;
      return &next;
    }
  }
  size_t mask = folder.by_alias.size() - 1;
  uint64_t hash = HashUpper(name);
  for (size_t slot = hash & mask; folder.by_alias[slot].number != kFree; slot = (slot + 1) & mask) {
    if (folder.by_alias[slot].tag != TagOf(hash)) continue;
    uint32_t number = folder.by_alias[slot].number;
    const StoredEntry& entry = folder.entries[number];
    if (entry.removed || !EqualUpper(ShortNameOf(entry), name)) continue;
    if (ordered) folder.next_place = folder.place[number] + 1;
    return &entry;
  }
  return nullptr;
}

StoredEntry* FindByHostName(Folder& folder, std::string_view host_name) {
  if (folder.by_name.empty()) return nullptr;
  std::string long_name = LongFormOf(host_name);
  size_t mask = folder.by_name.size() - 1;
  uint64_t hash = HashUpper(long_name);
  for (size_t slot = hash & mask; folder.by_name[slot].number != kFree; slot = (slot + 1) & mask) {
    if (folder.by_name[slot].tag != TagOf(hash)) continue;
    StoredEntry& entry = folder.entries[folder.by_name[slot].number];
    if (!entry.removed && HostNameOf(folder, entry) == host_name) return &entry;
  }
  return nullptr;
}

const StoredEntry* Find(Folder& folder, std::string_view name) {
  const StoredEntry* entry = FindByName(folder, name);
  return entry ? entry : FindByAlias(folder, name);
}

// File times advance in coarse steps (seconds on some file systems).
bool IsRecent(const timespec& time) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec - time.tv_sec < 2;
}

void TakeTime(Folder& folder, const struct stat& info) {
  folder.changed = info.st_mtim;
  folder.unsettled = IsRecent(info.st_mtim);
}

std::string HostChild(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  path.append(name);
  return path;
}

// Puts the entries and their names in `numbers`' order, which becomes
// 0, 1, 2, ...: listing a folder read in full and asking for its files in
// dir's order then walk memory forward.
void LayOutInOrder(Folder& folder, std::vector<uint32_t>& numbers) {
  std::vector<StoredEntry> entries;
  entries.reserve(numbers.size());
  std::string names;
  names.reserve(folder.names.size());
  for (uint32_t number : numbers) {
    const StoredEntry& old = folder.entries[number];
    StoredEntry& entry = entries.emplace_back(old);
    entry.host_at = uint32_t(names.size());
    names.append(HostNameOf(folder, old));
    if (old.long_at == old.host_at) {
      entry.long_at = entry.host_at;
    } else {
      entry.long_at = uint32_t(names.size());
      names.append(LongNameOf(folder, old));
    }
  }
  folder.entries = std::move(entries);
  folder.names = std::move(names);
  for (uint32_t i = 0; i < numbers.size(); ++i) numbers[i] = i;
}

// Reads a folder from the host. Entries known from `known` keep their
// aliases; the new ones get theirs in the order of their long names.
Folder ReadHostFolder(const std::string& path, Folder* known) {
  Folder folder;
  struct stat info {};
  DIR* dir = opendir(path.c_str());
  if (!dir) {
    // There but unreadable now (no free handle, say): tried again later.
    if (stat(path.c_str(), &info) == 0) {
      folder.changed = info.st_mtim;
      folder.unsettled = true;
    }
    return folder;
  }
  // Taken before reading, so that a change made meanwhile shows next time.
  if (fstat(dirfd(dir), &info) == 0) TakeTime(folder, info);
  folder.listed = true;
  std::vector<uint32_t> fresh;
  std::vector<std::string_view> taken;
  while (dirent* found = readdir(dir)) {
    std::string_view name = found->d_name;
    if (name == "." || name == ".." || name.size() > UINT16_MAX) continue;
    bool is_folder = found->d_type == DT_DIR;
    if (found->d_type == DT_LNK || found->d_type == DT_UNKNOWN) {
      struct stat target {};
      is_folder = fstatat(dirfd(dir), found->d_name, &target, 0) == 0 && S_ISDIR(target.st_mode);
    }
    StoredEntry& entry = AppendEntry(folder, name, LongFormOf(name), is_folder);
    entry.is_plain_file = found->d_type == DT_REG;
    const StoredEntry* before = known ? FindByHostName(*known, name) : nullptr;
    if (before) {
      SetShortName(entry, ShortNameOf(*before));
      taken.push_back(ShortNameOf(*before));
    } else {
      fresh.push_back(uint32_t(folder.entries.size() - 1));
    }
  }
  closedir(dir);

  SortInDirOrder(folder, fresh);
  if (fresh.size() == folder.entries.size()) LayOutInOrder(folder, fresh);
  std::vector<std::string_view> long_names;
  long_names.reserve(fresh.size());
  for (uint32_t number : fresh) long_names.push_back(LongNameOf(folder, folder.entries[number]));
  std::vector<std::string> aliases = MakeShortNames(long_names, taken);
  for (size_t i = 0; i < fresh.size(); ++i) SetShortName(folder.entries[fresh[i]], aliases[i]);
  Reindex(folder);
  if (fresh.size() == folder.entries.size()) SetOrder(folder, std::move(fresh));
  return folder;
}

bool HostChanged(const std::string& path, const Folder& folder) {
  if (folder.unsettled) return true;
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return folder.listed;
  return info.st_mtim.tv_sec != folder.changed.tv_sec ||
         info.st_mtim.tv_nsec != folder.changed.tv_nsec;
}

// The program's own change is known already; only later ones by others
// should make the folder be read again.
void TakeChangeTime(const std::string& path, Folder& folder) {
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) TakeTime(folder, info);
}

Folder& KnownFolder(const std::string& path) {
  auto found = g_folders.find(path);
  if (found != g_folders.end()) return found->second;
  ++g_generation;
  return g_folders.emplace(path, ReadHostFolder(path, nullptr)).first->second;
}

// Reads a known folder again. A folder that is there but cannot be read
// this time keeps what was read before.
void Refresh(const std::string& path, Folder& folder) {
  ++g_generation;
  if (g_handle.folder == path) g_handle.stale = true;
  Folder fresh = ReadHostFolder(path, &folder);
  if (!fresh.listed && fresh.unsettled && folder.listed) {
    folder.unsettled = true;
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

std::string LongFormOf(std::string_view host_name) {
  // ASCII is its own CP850 form; most names are nothing else.
  bool ascii = std::all_of(host_name.begin(), host_name.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  std::string long_name = ascii ? std::string(host_name) : cp850::FromUtf8(host_name);
  for (char& c : long_name)
    if (static_cast<unsigned char>(c) < 32) c = '?';
  return long_name;
}

size_t LongFormSize(std::string_view host_name) {
  // One CP850 byte for each character decoded, as LongFormOf makes them.
  size_t size = 0;
  for (size_t at = 0; at < host_name.size(); ++size) cp850::DecodeUtf8(host_name, at);
  return size;
}

bool LongNameBefore(std::string_view a, std::string_view b) {
  size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    unsigned char x = static_cast<unsigned char>(UpperChar(a[i]));
    unsigned char y = static_cast<unsigned char>(UpperChar(b[i]));
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

std::optional<FolderEntry> FindFolderEntry(const std::string& folder_path, std::string_view name) {
  if (name.empty()) return std::nullopt;
  Folder& folder = KnownFolder(folder_path);
  if (const StoredEntry* entry = Find(folder, name)) return ViewOf(folder, *entry);
  if (HostChanged(folder_path, folder)) {
    Refresh(folder_path, folder);
    if (const StoredEntry* entry = Find(folder, name)) return ViewOf(folder, *entry);
  }
  return std::nullopt;
}

std::vector<FolderEntry> ListFolderEntries(const std::string& folder_path) {
  Folder& folder = CurrentFolder(folder_path);
  if (!HasOrder(folder)) {
    std::vector<uint32_t> order(folder.entries.size());
    for (uint32_t i = 0; i < folder.entries.size(); ++i) order[i] = i;
    SortInDirOrder(folder, order);
    SetOrder(folder, std::move(order));
  }
  std::vector<FolderEntry> entries;
  entries.reserve(folder.order.size());
  for (uint32_t number : folder.order)
    if (!folder.entries[number].removed) entries.push_back(ViewOf(folder, folder.entries[number]));
  return entries;
}

void NoteFolderEntryAdded(const std::string& folder_path, std::string_view host_name) {
  ++g_generation;
  auto known = g_folders.find(folder_path);
  if (known == g_folders.end()) return;
  Folder& folder = known->second;
  // A folder never read stays so: it is read in full when it is needed.
  if (!folder.listed) return;
  TakeChangeTime(folder_path, folder);
  if (host_name.empty() || host_name.size() > UINT16_MAX || FindByHostName(folder, host_name))
    return;
  struct stat info {};
  bool is_folder =
      stat(HostChild(folder_path, host_name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  std::string long_name = LongFormOf(host_name);
  std::string alias = OwnShortName(long_name);
  if (alias.empty() || FindByAlias(folder, alias)) {
    ShortNameStem stem = MakeShortNameStem(long_name);
    uint32_t number = 0;
    do alias = NumberedShortName(stem, ++number);
    while (FindByAlias(folder, alias));
  }
  SetShortName(AppendEntry(folder, host_name, long_name, is_folder), alias);
  ClearOrder(folder);
  uint32_t number = uint32_t(folder.entries.size() - 1);
  if (folder.entries.size() * 2 + 2 > folder.by_name.size()) {
    Reindex(folder);
  } else {
    Insert(folder.by_name, HashUpper(long_name), number);
    Insert(folder.by_alias, HashUpper(alias), number);
  }
}

void NoteFolderEntryRemoved(const std::string& folder_path, std::string_view host_name) {
  ++g_generation;
  auto known = g_folders.find(folder_path);
  if (known == g_folders.end()) return;
  Folder& folder = known->second;
  if (!folder.listed) return;
  TakeChangeTime(folder_path, folder);
  if (StoredEntry* entry = FindByHostName(folder, host_name)) {
    entry->removed = true;
    if (HoldsTilde(LongNameOf(folder, *entry))) --folder.tilde_names;
  }
}

void ForgetFolders() {
  ++g_generation;
  ReleaseFolderHandle();
  g_folders.clear();
}

uint64_t FolderCacheGeneration() {
  return g_generation;
}

int FolderHandle(std::string_view folder, bool* opened_now) {
  *opened_now = false;
  if (g_handle.fd >= 0 && g_handle.folder == folder) {
    if (!g_handle.stale) return g_handle.fd;
    // The new handle comes before the old one goes, so that the program
    // never holds fewer handles than before; without a free one the old
    // handle serves on.
    int fresh = open(g_handle.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fresh < 0) return g_handle.fd;
    close(g_handle.fd);
    g_handle.fd = fresh;
    g_handle.stale = false;
    return fresh;
  }
  ReleaseFolderHandle();
  std::string path(folder);
  int fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    g_handle = Handle{std::move(path), fd};
    *opened_now = true;
  }
  return fd;
}

void ReleaseFolderHandle() {
  if (g_handle.fd >= 0) close(g_handle.fd);
  g_handle = Handle{};
}
