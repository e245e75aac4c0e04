// The one way the tests start a program of the build as a process of its
// own: its standard handles, folder and environment set in the child, then
// the program run in its place. Under Wine (support/wine_mode.h) the
// program build/datwacht is the Windows build, run by Wine's loader.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

struct ChildSetup {
  std::string program;                 // host path of the program to run
  std::vector<std::string> arguments;  // after the program's own name
  std::string cwd;                     // entered before the start; empty: the test's own
  // "NAME=value" entries added to the test's environment, later ones winning.
  std::vector<std::string> environment;
  // Handles that become standard input, output and error; -1 keeps the test's.
  // They should be close-on-exec, so that the program holds only its copies.
  int input = -1;
  int output = -1;
  int error = -1;
  // Runs in the child once the handles are in place, before `cwd` is
  // entered; false from it ends the child with status 125.
  std::function<bool()> in_child;
  // Under Wine as well, build/datwacht itself rather than the Windows build.
  bool as_built = false;
};

// Starts the program. In the child, status 125 means `in_child` failed,
// 126 that `cwd` could not be entered, 127 that the program could not run.
pid_t StartChild(const ChildSetup& setup);

// Waits for the child's end: its exit status, or 128 + the signal that ended it.
int WaitForChild(pid_t child);

// Everything that comes through `handle` until its writers are gone; the
// handle is closed afterwards.
std::string ReadToEnd(int handle);

// A pipe whose two ends are close-on-exec: [0] to read, [1] to write.
void MakePipe(int ends[2]);
