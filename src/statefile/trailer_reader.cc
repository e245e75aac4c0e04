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
    Text taken;
    taken.reserve(count);
    for (size_t i = 0; i < count; ++i) taken += At(position + int64_t(i));
    return taken;
  }
};

bool MarkerAt(const Tail& tail, int64_t p) {
  for (int64_t k = 0; k < 4; ++k)
    if (tail.At(p + k) != '\xFF') return false;
  return true;
}

// The backward scan: where it stops is the window's first position.
int64_t ScanForMarker(const Tail& tail) {
  const int64_t length = tail.length;
  int64_t read = 0;
  for (int64_t p = length; p >= 1; --p) {
    if (++read > kScanLimit) return p;
    if (p <= length - 3 && MarkerAt(tail, p) && tail.At(p + 9) == ':') return p;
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
  Text behind_marker = Mid(window, size_t(marker + 8));
  reading.StoredPath = behind_marker.substr(0, behind_marker.find('\0'));
  reading.PathPosition = reading.WindowStart + marker + 7;
  const size_t n = scan_folder.size();
  reading.StoredPrefix = tail.From(reading.PathPosition, n);
  reading.RelativeName = Mid(reading.StoredPath, n + 1);
  return reading;
}
