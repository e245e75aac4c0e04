#include "platform/files/judged_move.h"

#include <gtest/gtest.h>

#include "platform/files/file_table.h"
#include "platform/files/random_files.h"
#include "support/temp_dos_world.h"
#include "support/test_helpers.h"

namespace files {

namespace {

// A file that was read, moved into a quarantine folder instead of deleted.
class JudgedMoveTest : public testing::Test {
 protected:
  ~JudgedMoveTest() override {
    try {
      CloseAllFiles();
    } catch (const run_end::RunTimeError&) {
    }
  }
  std::string Start() const { return world_.DriveC() + "/START"; }
  std::string Quarantine() const { return world_.DriveC() + "/Q"; }

  FileIdentity Judge(const common::Text& name) {
    common::FileNumber file = OpenRandom(name);
    const FileIdentity judged = IdentityOf(file);
    CloseFile(file);
    return judged;
  }

  TempDosWorld world_;
};

// Its own name is taken (in another letter case), and so are the first nine
// numbers: the tenth shortens the stem to stay an 8.3 name.
TEST_F(JudgedMoveTest, ATakenNameGivesTheFirstFreeNumberedOne) {
  TempWorld::WriteFile(Start() + "/LANGNAME.DAT", "judged");
  TempWorld::WriteFile(Quarantine() + "/langname.dat", "own name");
  for (int n = 1; n <= 9; ++n)
    TempWorld::WriteFile(Quarantine() + "/LANGNA~" + std::to_string(n) + ".DAT", "taken");
  const FileIdentity judged = Judge("LANGNAME.DAT");

  EXPECT_EQ(MoveJudgedFile("LANGNAME.DAT", judged, "C:\\Q\\"), "C:\\Q\\LANGN~10.DAT");

  EXPECT_EQ(TempWorld::ReadFile(Quarantine() + "/LANGN~10.DAT"), "judged");
  EXPECT_EQ(TempWorld::ReadFile(Quarantine() + "/langname.dat"), "own name");
  EXPECT_FALSE(TempWorld::Exists(Start() + "/LANGNAME.DAT"));
}

// A long name keeps its own form when it is free.
TEST_F(JudgedMoveTest, AFreeNameIsKeptAsItIs) {
  TempWorld::WriteFile(Start() + "/mein film.dat", "judged");
  TempWorld::MakeFolder(Quarantine());
  const FileIdentity judged = Judge("MEINFI~1.DAT");

  EXPECT_EQ(MoveJudgedFile("MEINFI~1.DAT", judged, "C:\\Q\\"), "C:\\Q\\mein film.dat");
  EXPECT_EQ(TempWorld::ReadFile(Quarantine() + "/mein film.dat"), "judged");
}

// Only the file that was read goes, as with a deletion.
TEST_F(JudgedMoveTest, ANameThatLeadsElsewhereMovesNothing) {
  TempWorld::WriteFile(Start() + "/A.DAT", "a");
  TempWorld::WriteFile(Start() + "/B.DAT", "b");
  TempWorld::MakeFolder(Quarantine());
  const FileIdentity judged = Judge("A.DAT");

  EXPECT_EQ(ErrorOf([&] { MoveJudgedFile("B.DAT", judged, "C:\\Q\\"); }), 53);
  EXPECT_EQ(ErrorOf([&] { MoveJudgedFile("B.DAT", FileIdentity{}, "C:\\Q\\"); }), 53);
  EXPECT_TRUE(TempWorld::Exists(Start() + "/B.DAT"));
  EXPECT_FALSE(TempWorld::Exists(Quarantine() + "/B.DAT"));
}

}  // namespace

}  // namespace files
