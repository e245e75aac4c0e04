#include "statefile/trailer_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/files/file_table.h"
#include "platform/files/random_files.h"

namespace statefile {

namespace {

// The scan reads at most this many bytes back from the end of the file; the
// last of them only ever begins the window, never a marker.
constexpr int64_t kScanLimit = 300;
constexpr std::string_view kPathMarker = "\xFF\xFF\xFF\xFF";
constexpr std::string_view kSignature = "KAZA";
// Counted from a marker's first byte: the stored path begins with its drive
// letter, and the drive's colon follows.
constexpr int64_t kPathOffset = 8;
constexpr int64_t kColonOffset = 9;

// The tail of the file, read in one block. Every position the reading needs
// lies in it or behind the end of the file, where a byte reads as zero.
struct Tail {
  int64_t first = 1;  // file position of tail[0]
  int64_t length = 0;
  std::string_view bytes;

  char At(int64_t position) const {
    return position > length ? '\0' : bytes[size_t(position - first)];
  }
};

// Where the last FF byte of the first `size` bytes is, or npos. Most bytes
// of a window are no FF, so eight are passed over at a time: a word holds an
// FF where its inverse holds a zero byte.
size_t LastMarkerByte(const char* bytes, size_t size) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kHighBits = 0x8080808080808080;
  size_t end = size;
  for (; end >= 8; end -= 8) {
    uint64_t inverse;
    std::memcpy(&inverse, bytes + end - 8, 8);
    inverse = ~inverse;
    if ((inverse - kOnes) & ~inverse & kHighBits) break;
  }
  while (end > 0)
    if (bytes[--end] == '\xFF') return end;
  return std::string_view::npos;
}

// The backward scan: where it stops is the window's first position. It
// looks at the last kScanLimit positions, from the end down, for a marker
// whose four bytes lie in the file and whose drive colon follows; without
// one it stops on the position below them, or at the first. Only bytes FF
// can begin a marker, so it jumps from one to the next.
int64_t ScanForMarker(const Tail& tail) {
  const int64_t length = tail.length;
  const int64_t lowest = std::max<int64_t>(1, length - (kScanLimit - 1));
  const char* bytes = tail.bytes.data();
  for (int64_t p = length - 3; p >= lowest; --p) {
    size_t found = LastMarkerByte(bytes, size_t(p - tail.first + 1));
    if (found == std::string_view::npos) break;
    p = tail.first + int64_t(found);
    if (p < lowest) break;
    const char* at = bytes + (p - tail.first);
    if (at[1] == '\xFF' && at[2] == '\xFF' && at[3] == '\xFF' && tail.At(p + kColonOffset) == ':')
      return p;
  }
  return length > kScanLimit ? length - kScanLimit : 1;
}

}  // namespace

void ReadTrailer(common::FileNumber file, const common::Text& scan_folder,
                 TrailerReading& reading) {
  Tail tail;
  tail.length = files::FileLength(file);
  tail.first = std::max<int64_t>(1, tail.length - kScanLimit);
  // The whole tail is read into the window, which then drops what lies
  // before the window's start.
  common::Text& window_bytes = reading.TailWindow;
  if (tail.length > 0)
    files::ReadBlock(file, tail.first, size_t(tail.length - tail.first + 1), window_bytes);
  else
    window_bytes.clear();
  tail.bytes = window_bytes;

  reading.WindowStart = ScanForMarker(tail);
  window_bytes.erase(0, size_t(reading.WindowStart - tail.first));

  std::string_view window = reading.TailWindow;
  std::string_view last_ten = window.substr(window.size() - std::min<size_t>(window.size(), 10));
  reading.SignaturePresent = last_ten.substr(0, kSignature.size()) == kSignature;
  reading.MarkerPosition = 0;
  reading.PathPosition = 0;
  if (!reading.SignaturePresent) {
    reading.StoredPath.clear();
    reading.StoredPrefix.clear();
    reading.RelativeName.clear();
    return;
  }

  reading.MarkerPosition = int64_t(common::InStr(window, kPathMarker));
  // Where no marker is found the path is read as if one stood just before
  // the window.
  const size_t path_index = size_t(reading.MarkerPosition - 1 + kPathOffset);
  const std::string_view path = window.substr(std::min(path_index, window.size()));
  const std::string_view stored = path.substr(0, path.find('\0'));
  reading.StoredPath.assign(stored);
  reading.PathPosition = reading.WindowStart + int64_t(path_index);
  const size_t n = scan_folder.size();
  // Never the zero byte that ends the path or the signature behind it.
  reading.StoredPrefix.assign(stored.substr(0, n));
  reading.RelativeName.assign(stored.substr(std::min(n, stored.size())));
}

}  // namespace statefile
