#include "statefile/trailer_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "platform/files/file_table.h"
#include "platform/files/random_files.h"
#include "support/temp_dos_world.h"

namespace statefile {

namespace {

const common::Text kScanFolder = "E:\\KAZAA\\";  // n = 9
const common::Text kMarker = "\xFF\xFF\xFF\xFF";
const common::Text kSignature = "KAZA\x01\x02\x03\x04\x05\x06";

common::Text Zeros(size_t count) {
  return common::Text(count, '\0');
}
common::Text Run(size_t count, char byte) {
  return common::Text(count, byte);
}

struct TrailerCase {
  const char* name;
  common::Text bytes;
  int64_t window_start;
  bool signature;
  int64_t marker = 0;
  common::Text path = "";
  int64_t path_position = 0;
  common::Text prefix = "";
  common::Text relative = "";
};

void PrintTo(const TrailerCase& c, std::ostream* out) {
  *out << c.name;
}

class ReadTrailerTest : public testing::TestWithParam<TrailerCase> {
 protected:
  TempDosWorld world_;
};

// Read fresh, and into a reading that a file with every field set left
// behind, as the check's loop reuses one: nothing of that file may remain.
TEST_P(ReadTrailerTest, FillsEveryField) {
  const TrailerCase& c = GetParam();
  // Made of one literal: this compiler warns falsely on some concatenations.
  static const char kBefore[] =
      "pppppppppppppppppppppppppppppppppppppppp"
      "\xFF\xFF\xFF\xFF\x01\x00\x00\x00"
      "D:\\OTHER\\LONG NAME.MP3\0KAZA\x01\x02\x03\x04\x05\x06";
  const common::Text before(kBefore, sizeof kBefore - 1);
  TempWorld::WriteFile(world_.DriveC() + "/START/PREV.DAT", before);
  TempWorld::WriteFile(world_.DriveC() + "/START/CASE.DAT", c.bytes);
  TrailerReading reused;
  common::FileNumber previous = files::OpenRandom("PREV.DAT");
  ReadTrailer(previous, kScanFolder, reused);
  files::CloseFile(previous);
  ASSERT_EQ(reused.StoredPath, "D:\\OTHER\\LONG NAME.MP3");

  common::FileNumber file = files::OpenRandom("CASE.DAT");
  TrailerReading fresh;
  ReadTrailer(file, kScanFolder, fresh);
  ReadTrailer(file, kScanFolder, reused);
  files::CloseFile(file);

  const TrailerReading* both[] = {&fresh, &reused};
  for (const TrailerReading* r : both) {
    SCOPED_TRACE(r == &fresh ? "fresh" : "reused");
    EXPECT_EQ(r->WindowStart, c.window_start);
    EXPECT_EQ(r->TailWindow, c.bytes.substr(size_t(c.window_start - 1)));
    EXPECT_LE(r->TailWindow.size(), 301u);
    EXPECT_EQ(r->SignaturePresent, c.signature);
    EXPECT_EQ(r->MarkerPosition, c.marker);
    EXPECT_EQ(r->StoredPath, c.path);
    EXPECT_EQ(r->PathPosition, c.path_position);
    EXPECT_EQ(r->StoredPrefix, c.prefix);
    EXPECT_EQ(r->RelativeName, c.relative);
  }
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, ReadTrailerTest,
    testing::Values(
        TrailerCase{"Empty", "", 1, false}, TrailerCase{"OneByte", "K", 1, false},
        TrailerCase{"ThreeBytes", "KAZ", 1, false},
        TrailerCase{"ThreeMarkerBytes", "\xFF\xFF\xFF", 1, false},
        TrailerCase{"KazaAlone", "KAZA", 1, true, 0, "", 8, "", ""},
        TrailerCase{"FiveBytes", "KAZA!", 1, true, 0, "", 8, "", ""},
        // With M = 0 the path is taken from window position 8.
        TrailerCase{"NineBytes", "KAZA12345", 1, true, 0, "45", 8, "45", ""},
        // The comparison is exact; without the signature nothing else is filled.
        TrailerCase{"LowerCaseSignature",
                    kMarker + Zeros(4) + "E:\\KAZAA\\a" + Zeros(1) + "KAZa123456", 1, false},
        // Offset 9 of the marker at 5 lies past the end and reads as zero.
        TrailerCase{"MarkerInLastNine", "KAZA" + kMarker + ":", 1, true, 5, "", 13, "", ""},
        TrailerCase{"WellFormed",
                    "abc" + kMarker + "\x01\x02\x03\x04" + "E:\\KAZAA\\Lied.mp3" + Zeros(1) +
                        "rest" + kSignature,
                    4, true, 1, "E:\\KAZAA\\Lied.mp3", 12, "E:\\KAZAA\\", "Lied.mp3"},
        // The later marker has "Q" at offset 9; the scan goes on to the first.
        TrailerCase{"MarkerPassedOver",
                    kMarker + Zeros(4) + "C:\\A\\b.txt" + Zeros(1) + kMarker + "wxyzQQ" + Zeros(1) +
                        kSignature,
                    1, true, 1, "C:\\A\\b.txt", 9, "C:\\A\\b.tx", "t"},
        // The nearer marker wins; the prefix of its short path ends with it,
        // before the terminating zero and the signature.
        TrailerCase{"TwoMarkers",
                    kMarker + Zeros(4) + "C:\\one" + Zeros(1) + kMarker + Zeros(4) + "D:\\two" +
                        Zeros(1) + kSignature,
                    16, true, 1, "D:\\two", 24, "D:\\two", ""},
        // Never tested as a marker, but the window begins with it.
        TrailerCase{"MarkerAtLMinus300",
                    "ab" + kMarker + Zeros(4) + "E:\\KAZAA\\far.mp3" + Zeros(1) + Run(266, 'x') +
                        kSignature,
                    3, true, 1, "E:\\KAZAA\\far.mp3", 11, "E:\\KAZAA\\", "far.mp3"},
        TrailerCase{"MarkerAtLMinus299",
                    "ab" + kMarker + Zeros(4) + "E:\\KAZAA\\far.mp3" + Zeros(1) + Run(265, 'x') +
                        kSignature,
                    3, true, 1, "E:\\KAZAA\\far.mp3", 11, "E:\\KAZAA\\", "far.mp3"},
        // The good marker at 1 lies beyond the 301 bytes; the window starts
        // inside it, so M = 0 and the path is read from window position 8.
        TrailerCase{"OverThreeHundredNoMarker",
                    kMarker + Zeros(4) + "C:\\old" + Zeros(1) + Run(277, 'x') + kSignature, 2, true,
                    0, "C:\\old", 9, "C:\\old", ""},
        // M is the unaccepted marker; with no zero byte behind it the path
        // runs to the end of the file, signature included.
        TrailerCase{"OverThreeHundredUnacceptedMarker",
                    Run(100, 'x') + kMarker + "abcdD-" + Run(182, 'y') + kSignature, 2, true, 100,
                    "D-" + Run(182, 'y') + kSignature, 109, "D-yyyyyyy",
                    Run(175, 'y') + kSignature},
        TrailerCase{"ShortFileNoAcceptableMarker",
                    "ab" + kMarker + "cdefG-" + Zeros(1) + kSignature, 1, true, 3, "G-", 11, "G-",
                    ""},
        // Five FF bytes: position 3 is tested before 2 and takes the ":" at 12.
        TrailerCase{"FiveMarkerBytesHigherStart",
                    "a" + Run(5, '\xFF') + "wxyzE:\\a" + Zeros(1) + kSignature, 3, true, 1, "E:\\a",
                    11, "E:\\a", ""},
        TrailerCase{"FiveMarkerBytesLowerStart",
                    "a" + Run(5, '\xFF') + "wxyE:\\b" + Zeros(1) + kSignature, 2, true, 1, "E:\\b",
                    10, "E:\\b", ""},
        // The path just as long as the scan folder is the prefix whole.
        TrailerCase{"PathAsLongAsTheFolder",
                    "abc" + kMarker + Zeros(4) + "D:\\KAZAA\\" + Zeros(1) + kSignature, 4, true, 1,
                    "D:\\KAZAA\\", 12, "D:\\KAZAA\\", ""},
        TrailerCase{"NoZeroBehindPath", kMarker + Zeros(4) + "E:\\KAZAA\\x" + kSignature, 1, true,
                    1, "E:\\KAZAA\\x" + kSignature, 9, "E:\\KAZAA\\", "x" + kSignature}),
    [](const testing::TestParamInfo<TrailerCase>& info) { return std::string(info.param.name); });

// Lengths past 4 GiB are counted in full: the trailer of a large sparse file
// is found where it is.
TEST(ReadTrailerLargeFile, ReadsPastFourGibibytes) {
  TempDosWorld world;
  const std::string host = world.DriveC() + "/START/BIG.DAT";
  const common::Text trailer = kMarker + Zeros(4) + "E:\\KAZAA\\big.mp3" + Zeros(1) + kSignature;
  const int64_t length = (int64_t(1) << 32) + 1000;
  TempWorld::WriteFile(host, "");
  std::filesystem::resize_file(host, uintmax_t(length - int64_t(trailer.size())));
  {
    std::ofstream out(host, std::ios::binary | std::ios::app);
    out.write(trailer.data(), std::streamsize(trailer.size()));
  }

  common::FileNumber file = files::OpenRandom("BIG.DAT");
  TrailerReading r;
  ReadTrailer(file, kScanFolder, r);
  files::CloseFile(file);

  const int64_t marker_start = length - int64_t(trailer.size()) + 1;
  EXPECT_EQ(r.WindowStart, marker_start);
  EXPECT_EQ(r.TailWindow, trailer);
  EXPECT_TRUE(r.SignaturePresent);
  EXPECT_EQ(r.MarkerPosition, 1);
  EXPECT_EQ(r.StoredPath, "E:\\KAZAA\\big.mp3");
  EXPECT_EQ(r.PathPosition, marker_start + 8);
  EXPECT_EQ(r.StoredPrefix, kScanFolder);
  EXPECT_EQ(r.RelativeName, "big.mp3");
}

}  // namespace

}  // namespace statefile
