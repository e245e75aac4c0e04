// The fuzzers' worlds on a file system in memory: a disk makes each input
// wait for its journal and for the blocks a deletion gives back, and a
// fuzzer spends most of its time there instead of in the program.
#pragma once

// Points the temporary folder (TMPDIR) at a folder in memory, so that the
// worlds made afterwards lie there. As root a tmpfs is mounted on a fresh
// folder in a mount namespace of this process alone, which no other process
// sees and which goes with the process however it ends; otherwise a fresh
// folder in /dev/shm when that is a tmpfs. Without either the temporary
// folder stays as it is. The folder goes when the fuzzer ends normally.
void PutWorldsInMemory();
