// For the POSIX side only: what an errno value is as a HostError.
#pragma once

#include "platform/host/host_error.h"

namespace host {

HostError HostErrorOf(int error);
// HostErrorOf(errno).
HostError LastHostError();

}  // namespace host
