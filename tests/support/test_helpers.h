// Small helpers the unit tests share.
#pragma once

#include "platform/run_end/run_time_error.h"

// The run-time error number `action` raised, or 0.
template <typename Action>
int ErrorOf(Action action) {
  try {
    action();
  } catch (const run_end::RunTimeError& error) {
    return error.number;
  }
  return 0;
}
