/*
 * Runs "dir" through CommandShell in a temporary DOS world and compares the lines it writes with
 * expected ones. The fixture fills E:\KAZAA with fixed sizes and times; Listing redirects the
 * output to a file on C: and LinesOf cuts it into lines. A listing that finds something has 5
 * header lines, then the entries from index 5, then 2 footer lines, and the line counts and
 * indexes below rest on that. Other tests capture the screen, or compare the read-ahead's counter
 * before and after a listing.
 */
#include "platform/shell/dir_listing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "common/cp850.h"
#include "platform/read_ahead/read_ahead.h"
#include "platform/shell/command_shell.h"
#include "platform/world/console.h"
#include "support/temp_dos_world.h"

namespace shell {

using common::operator""_cp850;

namespace fs = std::filesystem;

namespace {

// 10.03.03 12:34 local time.
timespec ListedTime() {
  tm local{};
  // tm counts years from 1900 and months from 0, so 103 and 2 mean March 2003.
  local.tm_year = 103;
  local.tm_mon = 2;
  local.tm_mday = 10;
  local.tm_hour = 12;
  local.tm_min = 34;
  // With -1 mktime works out itself whether summer time applies, so the listing shows 12:34 in
  // whatever zone the test runs.
  local.tm_isdst = -1;
  return timespec{mktime(&local), 0};
}

// Sets the access time and the modification time alike; a symbolic link would be changed itself,
// not its target.
void SetTime(const std::string& path) {
  timespec times[2] = {ListedTime(), ListedTime()};
  utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// Bytes after the last CR LF are not returned as a line but fail the check below, since `start`
// then stops short of the end. Empty input gives no lines and passes.
std::vector<std::string> LinesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(bytes.substr(start, end - start));
  EXPECT_EQ(start, bytes.size()) << "the last line ends in CR LF";
  return lines;
}

// E:\KAZAA with files and folders of known sizes and times, on a drive with
// a label and a serial number.
class DirListingTest : public testing::Test {
 protected:
  DirListingTest() : kazaa_(world_.DriveE() + "/KAZAA") {
    TempWorld::WriteFile(world_.DriveE() + "/.windows-label", "KAZAA DISK\n");
    TempWorld::WriteFile(world_.DriveE() + "/.windows-serial", "1a2b3c4d\n");
    TempWorld::WriteFile(kazaa_ + "/a.dat", std::string(1234, 'a'));
    TempWorld::WriteFile(kazaa_ + "/big.dat", "");
    // Growing the empty file gives it its size without building 1234567 characters in memory.
    fs::resize_file(kazaa_ + "/big.dat", 1234567);
    TempWorld::WriteFile(kazaa_ + "/readme", "12345");
    TempWorld::WriteFile(kazaa_ + "/Song Name.data", "");
    TempWorld::MakeFolder(kazaa_ + "/Sub");
    TempWorld::MakeFolder(kazaa_ + "/old.dat");
    for (const char* name : {"a.dat", "big.dat", "readme", "Song Name.data", "Sub", "old.dat"})
      SetTime(kazaa_ + "/" + name);
    // The folders get their times after their last entry is made: adding an entry changes the
    // folder's own modification time, which the "." and ".." lines show.
    SetTime(kazaa_);
    SetTime(world_.DriveE());
  }

  // The lines "dir" writes for `arguments` into a file.
  std::vector<std::string> Listing(const std::string& arguments,
                                   ListingReader reader = ListingReader::kAnyone) {
    // The output goes to C:, so writing it changes neither the entries nor the folder times on E:.
    // `arguments` is pasted in as it stands, so a caller adds its own quotes.
    CommandShell("dir " + arguments + " >C:\\START\\list.txt", reader);
    return LinesOf(TempWorld::ReadFile(world_.DriveC() + "/START/list.txt"));
  }

  // Must stay ahead of kazaa_, which is initialized from it: members are initialized in the order
  // of their declaration.
  TempDosWorld world_;
  std::string kazaa_;
};

// The lines are in code page 850, where \x84 is the a-umlaut. The fourth line, index 3, holds the
// path, and tests that list another folder replace it.
const std::vector<std::string> kHeader = {"", " Datentr\x84ger in Laufwerk E: ist KAZAA DISK",
                                          " Seriennummer des Datentr\x84gers: 1A2B-3C4D",
                                          " Verzeichnis von E:\\KAZAA", ""};

std::vector<std::string> WithHeader(std::vector<std::string> lines,
                                    const std::vector<std::string>& header = kHeader) {
  lines.insert(lines.begin(), header.begin(), header.end());
  return lines;
}

TEST_F(DirListingTest, ListsAFolderAsWindows9xDoes) {
  std::vector<std::string> lines = Listing("E:\\KAZAA");
  // 5 header lines, 8 entries with the two dots, and 2 footer lines.
  ASSERT_EQ(lines.size(), 15u);
  // The free space depends on the host's disk, so the last line is taken off and checked by its
  // two ends alone.
  std::string free_line = lines.back();
  lines.pop_back();
  // The folder count of 4 includes "." and ".."; the bytes are 1234 + 1234567 + 5 + 0 = 1235806.
  EXPECT_EQ(lines, WithHeader({
                       ".              <DIR>        10.03.03  12:34 .",
                       "..             <DIR>        10.03.03  12:34 ..",
                       "A        DAT         1.234  10.03.03  12:34 a.dat",
                       "BIG      DAT     1.234.567  10.03.03  12:34 big.dat",
                       "OLD      DAT   <DIR>        10.03.03  12:34 old.dat",
                       "README                   5  10.03.03  12:34 readme",
                       "SONGNA~1 DAT             0  10.03.03  12:34 Song Name.data",
                       "SUB            <DIR>        10.03.03  12:34 Sub",
                       "        4 Datei(en)     1.235.806 Bytes",
                   }));
  EXPECT_TRUE(free_line.starts_with("        4 Verzeichnis(se) ")) << free_line;
  EXPECT_TRUE(free_line.ends_with(" Bytes frei")) << free_line;
}

TEST_F(DirListingTest, KeepsTheColumnsThatTheListingReaderUses) {
  for (const std::string& line : Listing("E:\\KAZAA\\*.*")) {
    // Header and footer lines are empty or start with a space. An entry's long name starts at
    // column 44, counted from 0, so even the "." line has 45 characters.
    if (line.size() < 45 || line[0] == ' ') continue;
    EXPECT_EQ(line.substr(8, 1), " ") << line;
    EXPECT_EQ(line.substr(28, 8), "10.03.03") << line;
    EXPECT_EQ(line.substr(38, 5), "12:34") << line;
    if (line.find("<DIR>") != std::string::npos)
      EXPECT_EQ(line.substr(15, 5), "<DIR>") << line;
    else
      EXPECT_NE(line[25], ' ') << line;
  }
}

TEST_F(DirListingTest, APatternMatchesTheAliasOrTheLongName) {
  // "Song Name.data" shows as SONGNA~1.DAT, so "*.dat" takes it.
  std::vector<std::string> lines = Listing("\"E:\\KAZAA\\\"*.dat");
  // The dots do not match "*.dat", which leaves 5 + 4 + 2 lines. Without readme's 5 bytes the sum
  // is 1235801, and old.dat is the one folder counted.
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 5, lines.begin() + 9),
            (std::vector<std::string>{
                "A        DAT         1.234  10.03.03  12:34 a.dat",
                "BIG      DAT     1.234.567  10.03.03  12:34 big.dat",
                "OLD      DAT   <DIR>        10.03.03  12:34 old.dat",
                "SONGNA~1 DAT             0  10.03.03  12:34 Song Name.data",
            }));
  EXPECT_EQ(lines[9], "        3 Datei(en)     1.235.801 Bytes");
  EXPECT_TRUE(lines[10].starts_with("        1 Verzeichnis(se) ")) << lines[10];

  // Both the alias and the long name match here, yet the entry is listed once: 5 + 1 + 2 lines.
  lines = Listing("e:\\kazaa\\song*");
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[5], "SONGNA~1 DAT             0  10.03.03  12:34 Song Name.data");
}

TEST_F(DirListingTest, NothingToListPrintsDateiNichtGefundenAfterTheHeader) {
  // The dots fail the pattern as well, so both totals stay 0 and the message takes the place of
  // the footer.
  EXPECT_EQ(Listing("E:\\KAZAA\\*.xyz"), WithHeader({"Datei nicht gefunden"}));
  std::vector<std::string> header = kHeader;
  // For a folder that does not exist, the header still shows the path with its missing parts, but
  // not the pattern.
  header[3] = " Verzeichnis von E:\\KAZAA\\NIX\\TIEFER";
  EXPECT_EQ(Listing("E:\\KAZAA\\NIX\\TIEFER\\*.dat"), WithHeader({"Datei nicht gefunden"}, header));
  // A bad drive or a second name is answered before the header is written, so that answer is the
  // sole line.
  EXPECT_EQ(Listing("Q:\\"),
            std::vector<std::string>{std::string("Ungültige Laufwerksangabe"_cp850)});
  EXPECT_EQ(Listing("a b"), std::vector<std::string>{"Zu viele Parameter - b"});
}

// A switch is refused and lists nothing; a quoted word is a name, and one
// that holds "/" names no folder, for "cd" alike.
TEST_F(DirListingTest, ASwitchOrASlashNameListsNothing) {
  const std::string invalid_switch(std::string_view("Ungültiger Schalter - "_cp850));
  const std::string invalid_folder(std::string_view("Ungültiges Verzeichnis\r\n"_cp850));
  // Makes E:\KAZAA the current folder, which the names without a drive below are looked up from.
  CommandShell("E:");
  CommandShell("cd \\KAZAA");
  std::vector<std::string> lines = Listing("*.dat");
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[3], " Verzeichnis von E:\\KAZAA");
  EXPECT_TRUE(InListedFolder());
  EXPECT_EQ(Listing("/w"), std::vector<std::string>{invalid_switch + "/w"});
  // A refused listing also ends the state that the successful one before it set.
  EXPECT_FALSE(InListedFolder());
  EXPECT_EQ(Listing("*.dat /x"), std::vector<std::string>{invalid_switch + "/x"});
  for (const std::string folder : {"/H", "/"}) {
    std::vector<std::string> header = kHeader;
    header[3] = " Verzeichnis von E:\\KAZAA\\" + folder;
    // The quotes end before the pattern, so the word is "/H\"*.dat: it starts with a quote and
    // counts as a name, not a switch.
    EXPECT_EQ(Listing("\"" + folder + "\\\"*.dat"), WithHeader({"Datei nicht gefunden"}, header));
    EXPECT_FALSE(InListedFolder());
  }
  std::string screen;
  world::CaptureScreen(&screen);
  for (const char* line : {"cd /H\\", "cd \"/\\\"", "cd \"/H\\\""}) CommandShell(line);
  world::CaptureScreen(nullptr);
  // The unquoted word is refused as a switch and the two quoted ones as folders, in the order they
  // were run.
  EXPECT_EQ(screen, invalid_switch + "/H\\\r\n" + invalid_folder + invalid_folder);
}

// Only a listing for the check is read ahead, its files alone, and none
// when DATWACHT_READ_AHEAD=0 turns the reading ahead off.
TEST_F(DirListingTest, OnlyAListingForTheCheckIsReadAhead) {
  // The counter runs on across listings, so the checks compare its growth since this point.
  const uint64_t before = read_ahead::ReadAheadFilesWarmed();
  Listing("E:\\KAZAA\\*.dat");
  // Waits for the reading to end; otherwise the counter could be read while files are still
  // outstanding.
  read_ahead::FinishReadAhead();
  EXPECT_EQ(read_ahead::ReadAheadFilesWarmed() - before, 0u);
  Listing("E:\\KAZAA\\*.dat", ListingReader::kTheCheck);
  read_ahead::FinishReadAhead();
  // The three are a.dat, big.dat and "Song Name.data", by its alias; old.dat matches too but is a
  // folder.
  EXPECT_EQ(read_ahead::ReadAheadFilesWarmed() - before, 3u);
  setenv("DATWACHT_READ_AHEAD", "0", 1);
  Listing("E:\\KAZAA\\*.dat", ListingReader::kTheCheck);
  // Taken back at once, so that later tests in this process do not run with the reading ahead
  // turned off.
  unsetenv("DATWACHT_READ_AHEAD");
  read_ahead::FinishReadAhead();
  EXPECT_EQ(read_ahead::ReadAheadFilesWarmed() - before, 3u);
}

TEST_F(DirListingTest, ARootHasNoDotsAndAListingFileListsItself) {
  TempWorld::WriteFile(world_.DriveC() + "/START/x.txt", "x");
  CommandShell("dir >datwacht.dum");
  std::vector<std::string> lines =
      LinesOf(TempWorld::ReadFile(world_.DriveC() + "/START/datwacht.dum"));
  // 5 header lines, two dots, datwacht.dum, x.txt and 2 footer lines; the listing's own file
  // therefore stands at index 7.
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[1], " Datentr\x84ger in Laufwerk C: hat keine Bezeichnung");
  EXPECT_EQ(lines[3], " Verzeichnis von C:\\START");
  EXPECT_TRUE(lines[7].starts_with("DATWACHT DUM             0  ")) << lines[7];
  EXPECT_TRUE(lines[7].ends_with(" datwacht.dum")) << lines[7];
  // The listing's own file counts with 0 bytes, so x.txt's single byte is the sum.
  EXPECT_EQ(lines[9], "        2 Datei(en)             1 Bytes");

  lines = Listing("E:\\");
  // With no dots in a root, the first entry already stands at index 5.
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[3], " Verzeichnis von E:\\");
  EXPECT_TRUE(lines[5].ends_with(" .windows-label")) << lines[5];
}

TEST_F(DirListingTest, WithoutRedirectionTheListingGoesToTheScreen) {
  std::string screen;
  world::CaptureScreen(&screen);
  // A name that is a file lists its folder with that name as the pattern.
  CommandShell("dir E:\\KAZAA\\readme");
  world::CaptureScreen(nullptr);
  EXPECT_NE(screen.find("README                   5  10.03.03  12:34 readme\r\n"),
            std::string::npos)
      << screen;
}

}  // namespace

}  // namespace shell
