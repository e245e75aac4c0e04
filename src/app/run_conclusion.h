// The end of every run, in one place: the exception that ended it becomes
// the German report on the screen, every file is closed, a console user is
// asked for a key after a failure, and the exit status is picked.
#pragma once

#include <exception>

namespace app {

int ConcludeRun(std::exception_ptr ending);

}  // namespace app
