// The work file in the start directory that both "dir" listings are written
// into. The run has always named it in two letter cases, and each command
// line and open keeps the one it had.
#pragma once

#include "common/text.h"

inline const Text kWorkFile = "datwacht.dum";
inline const Text kWorkFileUpper = "DATWACHT.DUM";
