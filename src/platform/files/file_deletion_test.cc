/*
 * Tests deletions against a temporary DOS world on the host. The first fixture makes its own files
 * and checks the identity rule; the parameterized suite and the last test use the shared fixtures
 * and check error numbers and what is left on disk afterwards.
 */
#include "platform/files/file_deletion.h"

#include <gtest/gtest.h>

#include "files_test.h"
#include "platform/files/file_table.h"
#include "platform/files/random_files.h"
#include "support/temp_dos_world.h"
#include "support/test_helpers.h"

namespace files {

namespace {

class FileDeletionTest : public testing::Test {
 protected:
  // Runs before `world_` is destroyed, so no file is still open when its folders go. A run-time
  // error is swallowed because an exception leaving a destructor would end the test program.
  ~FileDeletionTest() override {
    try {
      CloseAllFiles();
    } catch (const run_end::RunTimeError&) {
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
  common::FileNumber a = OpenRandom("A.DAT");
  // Taken while the file is open, as a closed number gives an empty identity; closed before the
  // deletion, which would otherwise raise 55.
  const FileIdentity judged = IdentityOf(a);
  CloseFile(a);
  // An inode of 0 matches no file, so without this check the 53 below could come from an empty
  // identity instead of a different file.
  EXPECT_NE(judged.inode, 0u);
  EXPECT_EQ(ErrorOf([&] { DeleteJudgedFile("B.DAT", judged); }), 53);
  EXPECT_EQ(ErrorOf([] { DeleteJudgedFile("B.DAT", FileIdentity{}); }), 53);
  EXPECT_TRUE(TempWorld::Exists(Start() + "/B.DAT"));
  // The same identity works with its own name, which shows that the refusals above came from the
  // mismatch.
  EXPECT_EQ(ErrorOf([&] { DeleteJudgedFile("A.DAT", judged); }), 0);
  EXPECT_FALSE(TempWorld::Exists(Start() + "/A.DAT"));
}

// Deletions as the program makes them, in the world of the file services.
using DeletedFileTest = FileServicesTest;

class DeletionErrorTest : public FileErrorTest {};

TEST_P(DeletionErrorTest, RaisesItsNumber) {
  ExpectItsNumber();
}

// A missing file in a folder that exists gives 53, a missing folder 76. The two open cases use the
// long name for one call and the short name for the other, so 55 depends on recognizing the file
// itself, not its spelling.
INSTANTIATE_TEST_SUITE_P(
    Services, DeletionErrorTest,
    testing::Values(ErrorCase{"DeleteMissing", [] { DeleteAsRead("missing.txt"); }, 53},
                    ErrorCase{"DeleteInMissingFolder", [] { DeleteAsRead("nix\\a.txt"); }, 76},
                    ErrorCase{"DeleteAFolder", [] { DeleteAsRead("sub"); }, 75},
                    ErrorCase{"DeleteReadOnly", [] { DeleteAsRead("locked.dat"); }, 75},
                    ErrorCase{"DeleteOpenForReading",
                              [] {
                                OpenTextRead("kazaa song.dat");
                                DeleteAsRead("KAZAAS~1.DAT");
                              },
                              55},
                    ErrorCase{"DeleteOpenForRandom",
                              [] {
                                OpenRandom("KAZAAS~1.DAT");
                                DeleteAsRead("Kazaa Song.dat");
                              },
                              55}),
    ErrorCaseName);

TEST_F(DeletedFileTest, ADeletedFileIsGoneForLaterNames) {
  // Deleted by its short name, then looked for by its long one: both must be gone for later
  // lookups.
  DeleteAsRead("KAZAAS~1.DAT");
  EXPECT_FALSE(TempWorld::Exists(start_ + "/Kazaa Song.dat"));
  EXPECT_EQ(ErrorOf([] { OpenTextRead("kazaa song.dat"); }), 53);
  // The read-only file is still there, whoever runs the program.
  EXPECT_EQ(ErrorOf([] { DeleteAsRead("locked.dat"); }), 75);
  EXPECT_TRUE(TempWorld::Exists(start_ + "/locked.dat"));
}

}  // namespace

}  // namespace files
