// A second reader of the trailer layout for the fuzzers to check the real one
// against: slow, one byte per position, written straight from the layout.
#pragma once

#include <cstdint>
#include <string>

#include "statefile/trailer_reader.h"

// The trailer layout read the slow way: one byte per position, zero past the
// end, the 300-byte limit counted as the scan counts it.
inline statefile::TrailerReading ReferenceReading(const std::string& file, size_t n) {
  const int64_t length = int64_t(file.size());
  auto at = [&](int64_t p) { return p >= 1 && p <= length ? file[size_t(p - 1)] : '\0'; };
  statefile::TrailerReading r;
  int64_t start = 1;
  int64_t read = 0;
  for (int64_t p = length; p >= 1; --p) {
    ++read;
    if (read > 300) {
      start = p;
      break;
    }
    if (p <= length - 3 && at(p) == '\xFF' && at(p + 1) == '\xFF' && at(p + 2) == '\xFF' &&
        at(p + 3) == '\xFF' && at(p + 9) == ':') {
      start = p;
      break;
    }
  }
  r.WindowStart = start;
  for (int64_t p = start; p <= length; ++p) r.TailWindow += at(p);
  const std::string& w = r.TailWindow;
  const size_t ten = w.size() < 10 ? 0 : w.size() - 10;
  r.SignaturePresent = w.size() - ten >= 4 && w.compare(ten, 4, "KAZA") == 0;
  if (!r.SignaturePresent) return r;
  for (size_t q = 0; q + 4 <= w.size(); ++q) {
    if (w.compare(q, 4, "\xFF\xFF\xFF\xFF") == 0) {
      r.MarkerPosition = int64_t(q + 1);
      break;
    }
  }
  for (size_t q = size_t(r.MarkerPosition + 8); q <= w.size() && w[q - 1] != '\0'; ++q)
    r.StoredPath += w[q - 1];
  r.PathPosition = r.WindowStart + r.MarkerPosition + 7;
  // The prefix stops where the path does: at its zero byte or the file's end.
  for (int64_t p = r.PathPosition; p < r.PathPosition + int64_t(n) && p <= length && at(p) != '\0';
       ++p)
    r.StoredPrefix += at(p);
  if (r.StoredPath.size() > n) r.RelativeName = r.StoredPath.substr(n);
  return r;
}
