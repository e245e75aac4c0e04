// For the POSIX side only: a stat result as the program's HostStatus.
#pragma once

#include <sys/stat.h>

#include "platform/host/host_folders.h"
#include "platform/host/posix_error.h"

namespace host {

HostStatus HostStatusOf(const struct stat& info);

}  // namespace host
