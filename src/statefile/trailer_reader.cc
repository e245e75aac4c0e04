#include "statefile/trailer_reader.h"

#include <algorithm>
#include <string_view>

#include "platform/files/file_services.h"

namespace {

// The scan reads at most this many bytes back from the end of the file; the
// last of them only ever begins the window, never a marker.
constexpr int64_t kScanLimit = 300;
constexpr std::string_view kPathMarker = "\xFF\xFF\xFF\xFF";
constexpr std::string_view kSignature = "KAZA";

// The tail of the file, read in one block. Every position the reading needs
// lies in it or behind the end of the file, where a byte reads as zero.
struct Tail {
  int64_t first = 1;  // file position of tail[0]
  int64_t length = 0;
  Text bytes;

  char At(int64_t position) const {
    return position > length ? '\0' : bytes[size_t(position - first)];
  }
  Text From(int64_t position, size_t count) const {
    Text taken(count, '\0');
    for (size_t i = 0; i < count && position + int64_t(i) <= length; ++i)
      taken[i] = bytes[size_t(position + int64_t(i) - first)];
    return taken;
  }
};

// The backward scan: where it stops is the window's first position. Every
// position it looks at lies in the tail; a marker's four bytes do too.
int64_t ScanForMarker(const Tail& tail) {
  const int64_t length = tail.length;
  int64_t read = 0;
  for (int64_t p = length; p >= 1; --p) {
    if (++read > kScanLimit) return p;
    if (p > length - 3) continue;
    const char* at = tail.bytes.data() + (p - tail.first);
    if (at[0] == '\xFF' && at[1] == '\xFF' && at[2] == '\xFF' && at[3] == '\xFF' &&
        tail.At(p + 9) == ':')
      return p;
  }
  return 1;
}

}  // namespace

TrailerReading ReadTrailer(FileNumber file, const Text& scan_folder) {
  TrailerReading reading;
  Tail tail;
  tail.length = FileLength(file);
  tail.first = std::max<int64_t>(1, tail.length - kScanLimit);
  if (tail.length > 0)
    tail.bytes = ReadBlock(file, tail.first, size_t(tail.length - tail.first + 1));

  reading.WindowStart = ScanForMarker(tail);
  reading.TailWindow = tail.bytes.substr(size_t(reading.WindowStart - tail.first));

  std::string_view window = reading.TailWindow;
  std::string_view last_ten = window.substr(window.size() - std::min<size_t>(window.size(), 10));
  reading.SignaturePresent = last_ten.substr(0, kSignature.size()) == kSignature;
  if (!reading.SignaturePresent) return reading;

  const int64_t marker = int64_t(InStr(window, kPathMarker));
  reading.MarkerPosition = marker;
  reading.StoredPath = Mid(window, size_t(marker + 8));
  if (size_t end = reading.StoredPath.find('\0'); end != Text::npos) reading.StoredPath.resize(end);
  reading.PathPosition = reading.WindowStart + marker + 7;
  const size_t n = scan_folder.size();
  reading.StoredPrefix = tail.From(reading.PathPosition, n);
  reading.RelativeName = Mid(reading.StoredPath, n + 1);
  return reading;
}
