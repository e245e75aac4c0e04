/*
 * Checks how "dir" listings turn into data: raw bytes into lines, the columns of a line into
 * names, and the marker line into the start directory. The parameterised tests feed bytes and
 * lines written by hand, so each reading rule has its own case. The tests after them let the
 * command shell write the work file in a temporary DOS world and compare the recorded command
 * lines as well as what is read back. Errors are compared by number: 62 for reading past the end,
 * 5 for a command that is refused.
 */
#include "listing/listing_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/files/file_table.h"
#include "platform/run_end/run_time_error.h"
#include "platform/shell/command_shell.h"
#include "platform/world/dos_world.h"
#include "support/temp_dos_world.h"
#include "support/test_helpers.h"

namespace listing {

namespace {

struct LineCase {
  // Becomes the end of the test's name, so it holds letters and digits only, as gtest demands.
  std::string name;
  std::string bytes;
  std::vector<std::string> lines;
};

// The name alone goes into failure messages, which keeps the bytes of the 70,000 and 300,000 byte
// cases out of them.
void PrintTo(const LineCase& c, std::ostream* os) {
  *os << c.name;
}

// 300 KB of empty lines after a first byte: the CR of a CR LF falls on
// every odd offset, so one is split from its LF by the end of each read.
LineCase LineEndsAcrossReads() {
  LineCase c{"LineEndsAcrossReads", "x", {"x"}};
  for (int i = 0; i < 150000; ++i) c.bytes += "\r\n";
  // The first of the 150,000 line ends closes the "x" line, so 149,999 empty lines follow it.
  c.lines.resize(150000);
  return c;
}

class ListingLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(ListingLineTest, ReadsLinesUpToTheEndOfData) {
  const LineCase& c = GetParam();
  TempDosWorld world;
  TempWorld::WriteFile(world.DriveC() + "/START/DATWACHT.DUM", c.bytes);
  common::RunState run;
  // Opened in small letters although the file was written in capitals: the name must be found in
  // any letter case.
  run.ListingFile = files::OpenTextRead("datwacht.dum");
  // Read as the run reads them: through one buffer, which holds a longer
  // line before the first.
  std::vector<std::string> lines;
  common::Text line(80, '#');
  // The end is asked for before the first read, because an empty file or one that begins with
  // Ctrl-Z has no line to give.
  if (!ListingAtEnd(run.ListingFile)) {
    do {
      NextListingLine(run.ListingFile, line);
      lines.push_back(line);
    } while (!ListingAtEnd(run.ListingFile));
  }
  EXPECT_EQ(lines, c.lines);
  // ReadStartDirectory has no end check of its own and relies on this error to leave its loop.
  EXPECT_EQ(ErrorOf([&] { NextListingLine(run.ListingFile, line); }), 62);
  CloseListing(run.ListingFile);
  EXPECT_EQ(run.ListingFile, 0);
}

// A CR ends a line and takes one LF after it, so CR CR LF gives "one" and an empty line. An LF
// without a CR before it is data, and so is a CR right after such an LF. In NulDropped the count
// of 10 takes in the literal's closing NUL: it follows the last line end and must not make a third
// line.
INSTANTIATE_TEST_SUITE_P(
    Rules, ListingLineTest,
    testing::Values(
        LineCase{"CrLf", "one\r\ntwo\r\n", {"one", "two"}},
        LineCase{"LoneCr", "one\rtwo\r", {"one", "two"}},
        LineCase{"CrCrLf", "one\r\r\ntwo\r\n", {"one", "", "two"}},
        LineCase{"LoneLfStays", "one\ntwo\r\n", {"one\ntwo"}},
        LineCase{"CrAfterLoneLfStays", "one\n\rtwo\r\nthree", {"one\n\rtwo", "three"}},
        LineCase{"NulDropped", std::string("o\0ne\r\n\0\r\n", 10), {"one", ""}},
        LineCase{"CtrlZEnds", "one\r\ntwo\x1a\r\nthree\r\n", {"one", "two"}},
        LineCase{"CtrlZFirst", "\x1aone\r\n", {}},
        LineCase{"NoLineEndAtTheEnd", "one\r\ntwo", {"one", "two"}}, LineCase{"Empty", "", {}},
        LineCase{"NoLengthLimit", std::string(70000, 'x') + "\r\n", {std::string(70000, 'x')}},
        LineEndsAcrossReads()),
    [](const testing::TestParamInfo<LineCase>& info) { return info.param.name; });

struct EntryCase {
  std::string line;
  bool is_entry;
  std::string short_name;
  std::string long_name;
};

// PrintToString quotes the line, so that blanks at its ends, which decide the columns, can be
// seen.
void PrintTo(const EntryCase& c, std::ostream* os) {
  *os << testing::PrintToString(c.line);
}

class ListingEntryTest : public testing::TestWithParam<EntryCase> {};

TEST_P(ListingEntryTest, TakesNameColumns) {
  const EntryCase& c = GetParam();
  std::optional<common::ListingEntry> entry = ParseListingEntry(c.line);
  // Stops here on a mismatch, so the names are compared only where an entry was expected and
  // found.
  ASSERT_EQ(entry.has_value(), c.is_entry);
  if (entry) {
    EXPECT_EQ(entry->ShortName, c.short_name);
    EXPECT_EQ(entry->LongName, c.long_name);
  }
  // As the run parses: into the entry of the file before, which a line
  // naming no file leaves as it was.
  const common::ListingEntry before{"LONGER~1.DAT", "a longer name before this one.dat"};
  // The old names differ from those of the cases, so a name that was only partly replaced, or
  // written before the line was refused, shows up.
  common::ListingEntry reused = before;
  ASSERT_EQ(ParseListingEntry(c.line, reused), c.is_entry);
  EXPECT_EQ(reused.ShortName, c.is_entry ? c.short_name : before.ShortName);
  EXPECT_EQ(reused.LongName, c.is_entry ? c.long_name : before.LongName);
}

// Columns 1-8 name, 10-12 extension, from 45 the long name.
std::string FileLine(const std::string& name, const std::string& extension,
                     const std::string& long_name) {
  // "FOO" gets six blanks, which puts the extension at column 10. The name may have at most nine
  // characters: the subtraction is unsigned and would wrap for a longer one.
  std::string line = name + std::string(9 - name.size(), ' ') + extension;
  line += "        1.234  10.03.03  12:00";
  return line + std::string(44 - line.size(), ' ') + long_name;
}

// Blanks after the short name are cut, but those before it stay ("  A.DAT"). A line that ends
// before column 45 is still an entry, with an empty long name. The extension must be in capitals,
// and a folder is refused even when its extension is DAT.
INSTANTIATE_TEST_SUITE_P(
    Lines, ListingEntryTest,
    testing::Values(
        EntryCase{FileLine("FOO", "DAT", "foo long name.dat"), true, "FOO.DAT",
                  "foo long name.dat"},
        EntryCase{FileLine("ABCDEFGH", "DAT", "x.dat"), true, "ABCDEFGH.DAT", "x.dat"},
        EntryCase{"FOO      DAT      12", true, "FOO.DAT", ""},
        EntryCase{"FOO      DAT", true, "FOO.DAT", ""}, EntryCase{"FOO      DA", false, "", ""},
        EntryCase{"  A      DAT", true, "  A.DAT", ""}, EntryCase{"         DAT", true, ".DAT", ""},
        EntryCase{FileLine("FOO", "dat", "foo.dat"), false, "", ""},
        EntryCase{FileLine("FOO", "TXT", "foo.dat"), false, "", ""},
        EntryCase{".            <DIR>        10.03.03  12:00  .", false, "", ""},
        EntryCase{"OLD      DAT     <DIR>        10.03.03  12:00  old.dat", false, "", ""},
        EntryCase{" Verzeichnis von E:\\KAZAA", false, "", ""},
        EntryCase{"       12 Datei(en)          1.234 Bytes", false, "", ""},
        EntryCase{"", false, "", ""},
        // Whatever else the line holds, "DAT" in columns 10 to 12 makes it an entry.
        EntryCase{"12345678 DATUM", true, "12345678.DAT", ""}));

struct MarkerCase {
  std::string bytes;
  std::string start_directory;  // empty: the reading runs into error 62
};

// Quoted and escaped, so that line ends and code page bytes can be read in a failure message.
void PrintTo(const MarkerCase& c, std::ostream* os) {
  *os << testing::PrintToString(c.bytes);
}

class StartDirectoryTest : public testing::TestWithParam<MarkerCase> {};

TEST_P(StartDirectoryTest, TakesTheTextAfterTheFirstMarker) {
  const MarkerCase& c = GetParam();
  TempDosWorld world;
  TempWorld::WriteFile(world.DriveC() + "/START/DATWACHT.DUM", c.bytes);
  common::FileNumber file = files::OpenTextRead("datwacht.dum");
  common::Text found;
  // When the reading raises, the assignment never happens and the text stays empty, so the
  // comparison with the empty start_directory holds for failing cases too.
  int error = ErrorOf([&] { found = ReadStartDirectory(file); });
  files::CloseFile(file);
  EXPECT_EQ(error, c.start_directory.empty() ? 62 : 0);
  EXPECT_EQ(found, c.start_directory);
}

// The marker may stand anywhere in a line, but its letter case and the blank after "von" must
// match. Blanks at the end of the directory are kept, and a second marker line is not looked at.
INSTANTIATE_TEST_SUITE_P(
    Listings, StartDirectoryTest,
    testing::Values(
        MarkerCase{" Datentr\x84ger in Laufwerk C: ist DRIVE_C\r\n\r\n Verzeichnis von C:\\\r\n",
                   "C:\\"},
        MarkerCase{" Verzeichnis von C:\\EIGENE DATEIEN\r\n", "C:\\EIGENE DATEIEN"},
        MarkerCase{" Verzeichnis von C:\\A  \r\n Verzeichnis von C:\\B\r\n", "C:\\A  "},
        MarkerCase{"xVerzeichnis von C:\\X", "C:\\X"},
        MarkerCase{" VERZEICHNIS VON C:\\\r\n verzeichnis von C:\\\r\n", ""},
        MarkerCase{" Verzeichnis vonC:\\\r\n", ""}));

TEST(FindStartDirectoryTest, ReadsTheCurrentDirectoryAndDeletesTheWorkFile) {
  TempDosWorld world;
  std::vector<common::Text> commands;
  shell::RecordCommands(&commands);
  common::RunSettings run;
  FindStartDirectory(run);
  // The recorder was given the address of a local vector, so it is detached before the test ends.
  shell::RecordCommands(nullptr);
  EXPECT_EQ(commands, std::vector<common::Text>{"dir >datwacht.dum"});
  EXPECT_EQ(run.StartDirectory, "C:\\START");
  EXPECT_EQ(run.StartDrive, "C:");
  // The folder was the work file's only place, so an empty folder shows that it was deleted.
  EXPECT_TRUE(std::filesystem::is_empty(world.DriveC() + "/START"));
}

TEST(FindStartDirectoryTest, QuotesADirectoryWithABlank) {
  TempDosWorld world;
  std::string start = world.DriveC() + "/EIGENE DATEIEN";
  TempWorld::MakeFolder(start);
  std::filesystem::current_path(start);
  // The host's directory is changed first, so that the restarted world takes it as the current
  // folder.
  world.Restart();
  common::RunSettings run;
  FindStartDirectory(run);
  EXPECT_EQ(run.StartDirectory, "\"C:\\EIGENE DATEIEN\"");
  // The drive is cut off before the quotes are added; the first two characters of the quoted text
  // would be a quote and "C".
  EXPECT_EQ(run.StartDrive, "C:");
}

TEST(ListScanFolderTest, ClosesTheQuoteBeforeThePattern) {
  TempDosWorld world;
  TempWorld::MakeFolder(world.DriveE() + "/KAZAA");
  TempWorld::WriteFile(world.DriveE() + "/KAZAA/A.DAT", "");
  std::vector<common::Text> commands;
  shell::RecordCommands(&commands);
  common::RunState run;
  // The closing backslash matters: the pattern is joined on directly, and without it the command
  // would ask for KAZAA*.dat in the root.
  run.Settings.ScanFolder = "E:\\KAZAA\\";
  run.ListingFile = ListScanFolder(run.Settings.ScanFolder);
  shell::RecordCommands(nullptr);
  EXPECT_EQ(commands, std::vector<common::Text>{"dir \"E:\\KAZAA\\\"*.dat >datwacht.dum"});
  // 0 stands for no open listing, so the loop below must not start with it.
  ASSERT_NE(run.ListingFile, 0);
  std::vector<common::Text> entries;
  bool header = false;
  common::Text line;
  do {
    NextListingLine(run.ListingFile, line);
    header = header || line == " Verzeichnis von E:\\KAZAA";
    if (std::optional<common::ListingEntry> entry = ParseListingEntry(line))
      entries.push_back(entry->ShortName);
  } while (!ListingAtEnd(run.ListingFile));
  CloseListing(run.ListingFile);
  EXPECT_TRUE(header);
  EXPECT_EQ(entries, std::vector<common::Text>{"A.DAT"});
}

TEST(ListScanFolderTest, ATooLongScanFolderEndsTheRunBeforeListing) {
  TempDosWorld world;
  common::RunState run;
  // 3 characters for the drive and root, 96 for the name and 1 for the closing backslash.
  run.Settings.ScanFolder = "E:\\" + std::string(96, 'A') + "\\";  // 100 characters
  EXPECT_EQ(ErrorOf([&] { run.ListingFile = ListScanFolder(run.Settings.ScanFolder); }), 5);
  // The error leaves ListScanFolder before it returns a number, so the field keeps its 0.
  EXPECT_EQ(run.ListingFile, 0);
}

}  // namespace

}  // namespace listing
