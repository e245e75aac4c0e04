// A regular file whose opens wait for the test (a fanotify permission mark,
// which needs root): the test knows where a run is, may change the world
// while the run waits in the open, and then lets it go on. Unlike a named
// pipe, which the program no longer opens, the file is judged as what it is.
// A folder may be a gate too: its readings wait. While a gate stands, the
// runs started read nothing ahead (DATWACHT_READ_AHEAD=0): only the check's
// own opens reach it.
#pragma once

#include <string>

class OpenGate {
 public:
  // Marks the file at `path`, made empty when missing.
  explicit OpenGate(const std::string& path);
  // Lets every open through.
  ~OpenGate();
  OpenGate(const OpenGate&) = delete;
  OpenGate& operator=(const OpenGate&) = delete;

  // False where the mark cannot be had (no root, no fanotify); a test then
  // skips.
  bool Available() const { return group_ >= 0; }
  // Waits until some process opens the file and keeps that open waiting;
  // false when none came before a run counts as hung
  // (support/program_deadline.h). The file is not to be opened by the test
  // itself while the gate stands: that open would wait as well.
  bool Hold();
  // Lets the held open go on.
  void Let();
  // Hold, then Let.
  bool Pass();
  // From now on every open goes through at once.
  void Release();

 private:
  int group_ = -1;
  int held_ = -1;  // the held event's descriptor
};
