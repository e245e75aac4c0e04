// What the run remembers, and the signals by which a kept answer goes stale.
// Every module that keeps an answer of the DOS world keeps the signal it was
// given with it and asks again when the signal moved; nothing below calls
// up to tell it. The memories and their signals:
//
// - each host folder's entries (folder_cache), read once: forgotten with a
//   new world; kept right by what the program changes itself (the Note
//   calls below); a folder changed by others is read again when its stamp
//   shows it, or a name in it is not found.
// - each drive's current folder and its host path: a stamp per drive (see
//   CurrentFolders), never given twice in a run.
// - the folder a "cd" went to (the shell): DosWorldGeneration.
// - the lines the shell took apart and the folder "dir" listed, the held
//   quarantine folder: DosWorldNumber.
// - the held scan folder (folder_handle): HeldFolderGeneration.
// - the status a folder's reading told of its entries: the folder cache's
//   own count, FolderHostReadings, which ListFolderEntries is given.
//
// All of these only grow, over worlds too: a number kept in one world is
// never met again in a later one.
#pragma once

#include <cstdint>
#include <string>

namespace world {

// Counts the worlds started.
uint64_t DosWorldNumber();

// Grows whenever what is known of folders changes, or a drive goes, a new
// world included. While it stays the same, looking up a name again from the
// same current drive and current folders gives the same result. Adding a
// drive does not change it: no name that was found before leads elsewhere.
uint64_t DosWorldGeneration();

// Grows whenever a folder was read again from the host, and with each new
// world: a handle on a host folder taken before may lead to another folder
// now.
uint64_t HeldFolderGeneration();

// Each way the program creates, renames or deletes an entry tells it here,
// right after the host did it (a rename as the old name deleted and the new
// one created), so that the folders read stay right without being read
// again; an entry not told of is found only once its folder is read again.
void NoteFileCreated(const std::string& host_path);
void NoteFolderCreated(const std::string& host_path);
void NoteFileDeleted(const std::string& host_path);

}  // namespace world
