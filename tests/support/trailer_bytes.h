// The bytes of a download-state file's trailer, as Kazaa writes it: the
// marker FF FF FF FF, four bytes, the stored path and its zero, a few bytes,
// the signature "KAZA" and the last bytes of the file. The generator and the
// tests build their files with it; it needs nothing beyond the standard
// library, so that the generator can use it on its own.
#pragma once

#include <string>
#include <string_view>

struct TrailerLayout {
  bool marker = true;     // false: four zero bytes where the marker belongs
  bool signature = true;  // false: four zero bytes where "KAZA" belongs
  // The bytes around the path; what the generator writes unless told
  // otherwise. Their values do not matter to the reading, but none may be FF.
  std::string_view after_marker = std::string_view("\x01\x00\x00\x00", 4);
  std::string_view after_path = std::string_view("\x03\x00\x10\x27\x00\x00\x5A\x01", 8);
  std::string_view after_signature = std::string_view("\x02\x00\x00\x00\x00\x00", 6);
};

// The layout of the files the unit and run tests write by hand: four
// uninterpreted bytes after the marker, the signature right behind the path.
inline constexpr TrailerLayout kTestLayout{true, true, std::string_view("\x2A\x00\x00\x00", 4), "",
                                           "\x01\x02\x03\x04\x05\x06"};

inline std::string TrailerBytes(std::string_view stored_path, const TrailerLayout& layout = {}) {
  constexpr std::string_view kZeros("\x00\x00\x00\x00", 4);
  std::string trailer;
  trailer += layout.marker ? std::string_view("\xFF\xFF\xFF\xFF", 4) : kZeros;
  trailer += layout.after_marker;
  trailer += stored_path;
  trailer += '\0';
  trailer += layout.after_path;
  trailer += layout.signature ? std::string_view("KAZA") : kZeros;
  trailer += layout.after_signature;
  return trailer;
}
