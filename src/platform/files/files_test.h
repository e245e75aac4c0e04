// What the tests of the file services share: a world whose C:\START holds a
// file, a read-only file, a folder and a name on a full disk, and a table of
// the errors that services raise.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "platform/files/file_deletion.h"
#include "platform/files/file_table.h"
#include "platform/files/random_files.h"
#include "platform/run_end/run_time_error.h"
#include "support/full_disk.h"
#include "support/temp_dos_world.h"
#include "support/test_helpers.h"

namespace files {

// Every file is closed afterwards.
class FileServicesTest : public testing::Test {
 protected:
  FileServicesTest() : start_(world_.DriveC() + "/START") {
    TempWorld::WriteFile(start_ + "/Kazaa Song.dat", "0123456789");
    TempWorld::WriteFile(start_ + "/locked.dat", "locked");
    TempWorld::ReadOnly(start_ + "/locked.dat");
    TempWorld::MakeFolder(start_ + "/sub");
    full_disk_ = MakeFullDisk(start_ + "/full.txt");
  }
  ~FileServicesTest() override {
    try {
      CloseAllFiles();
    } catch (const run_end::RunTimeError&) {
    }
  }

  TempDosWorld world_;
  std::string start_;
  bool full_disk_ = false;
};

// Deleted as the program deletes a file it read: by the identity a reading
// of the name gives, none where the name cannot be read.
inline void DeleteAsRead(const common::Text& name) {
  FileIdentity judged;
  try {
    const common::FileNumber file = OpenRandom(name);
    judged = IdentityOf(file);
    CloseFile(file);
  } catch (const run_end::RunTimeError&) {
  }
  DeleteJudgedFile(name, judged);
}

// A step in that world and the error it raises; a name that starts with
// "FullDisk" needs the full disk.
struct ErrorCase {
  std::string name;
  std::function<void()> action;
  int error;
};

inline void PrintTo(const ErrorCase& c, std::ostream* os) {
  *os << c.name;
}

inline std::string ErrorCaseName(const testing::TestParamInfo<ErrorCase>& info) {
  return info.param.name;
}

class FileErrorTest : public FileServicesTest, public testing::WithParamInterface<ErrorCase> {
 protected:
  void ExpectItsNumber() {
    if (GetParam().name.starts_with("FullDisk") && !full_disk_) GTEST_SKIP() << "no device here";
    EXPECT_EQ(ErrorOf(GetParam().action), GetParam().error);
  }
};

}  // namespace files
