// The base of the unit tests that run parts of the program in-process: a
// throw-away world, a fresh run state and the screen captured as redirected
// bytes. At the end the screen goes back to the process and every file the
// test left open is closed, so that no global state passes to the next test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "common/run_state.h"
#include "platform/files/file_table.h"
#include "platform/run_end/run_time_error.h"
#include "platform/world/console.h"
#include "support/temp_dos_world.h"

// `Base` is testing::Test, or testing::TestWithParam<...> for a table.
template <typename Base = testing::Test>
class CapturedRun : public Base {
 protected:
  CapturedRun() { world::CaptureScreen(&screen_); }
  ~CapturedRun() override {
    world::CaptureScreen(nullptr);
    // A file that cannot be written out fails its own test, not the end.
    try {
      files::CloseAllFiles();
    } catch (const run_end::RunTimeError&) {
    }
  }

  // What the screen has received, written out.
  const std::string& Screen() {
    world::FlushScreen();
    return screen_;
  }

  TempDosWorld world_;
  common::RunState run_;
  std::string screen_;
};
