/*
 * Puts the terminal into a mode that hands over single bytes without echo, takes one, and puts the
 * saved settings back.
 */
#include "platform/keyboard.h"

#include <termios.h>
#include <time.h>
#include <unistd.h>

void DiscardTypeAhead() {
  if (isatty(STDIN_FILENO)) tcflush(STDIN_FILENO, TCIFLUSH);
}

void WaitForKey() {
  termios saved{};
  // Standard input that is no terminal ends it here, without pause or wait.
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
  termios raw = saved;
  raw.c_lflag &= ~tcflag_t(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  timespec pause{0, 300 * 1000 * 1000};
  nanosleep(&pause, nullptr);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);  // also discards what was typed ahead
  char key;
  while (read(STDIN_FILENO, &key, 1) < 0) {
  }
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
}
