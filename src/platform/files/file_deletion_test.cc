#include "platform/files/file_deletion.h"

#include <gtest/gtest.h>

#include "platform/files/file_table.h"
#include "platform/files/random_files.h"
#include "support/temp_dos_world.h"
#include "support/test_helpers.h"

namespace {

class FileDeletionTest : public testing::Test {
 protected:
  ~FileDeletionTest() override {
    try {
      CloseAllFiles();
    } catch (const RunTimeError&) {
    }
  }
  std::string Start() const { return world_.DriveC() + "/START"; }

  TempDosWorld world_;
};

// The deletion of a file that was read takes only that file: a name that
// now leads elsewhere, or that was read as empty, deletes nothing.
TEST_F(FileDeletionTest, AJudgedFileIsDeletedOnlyByItsOwnIdentity) {
  TempWorld::WriteFile(Start() + "/A.DAT", "a");
  TempWorld::WriteFile(Start() + "/B.DAT", "b");
  FileNumber a = OpenRandom("A.DAT");
  const FileIdentity judged = IdentityOf(a);
  CloseFile(a);
  EXPECT_NE(judged.inode, 0u);
  EXPECT_EQ(ErrorOf([&] { DeleteJudgedFile("B.DAT", judged); }), 53);
  EXPECT_EQ(ErrorOf([] { DeleteJudgedFile("B.DAT", FileIdentity{}); }), 53);
  EXPECT_TRUE(TempWorld::Exists(Start() + "/B.DAT"));
  EXPECT_EQ(ErrorOf([&] { DeleteJudgedFile("A.DAT", judged); }), 0);
  EXPECT_FALSE(TempWorld::Exists(Start() + "/A.DAT"));
}

}  // namespace
