// For the Win32 side only: what a Win32 error code is as a HostError.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/host/host_error.h"

namespace host {

HostError HostErrorOf(DWORD error);
// HostErrorOf(GetLastError()).
HostError LastHostError();

}  // namespace host
