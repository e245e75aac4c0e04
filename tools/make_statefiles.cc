// make_statefiles: writes Kazaa download-state files for demos, tests and benchmarks.
//
//   make_statefiles file HOSTPATH --path 'DOSPATH' [--payload N] [--sparse N]
//                   [--no-signature] [--no-marker]
//     One file: N payload bytes (default 64), then a trailer that stores DOSPATH.
//     --sparse N     the file is N bytes in all, a hole with the trailer at its end
//     --no-signature the last ten bytes do not begin with "KAZA" (no trailer at all)
//     --no-marker    the signature is there, the FF FF FF FF in front of the path is not
//
//   make_statefiles folder HOSTDIR --count N --scan 'E:\KAZAA\' [--seed S]
//                   [--mix OK,DEFEKT,PFAD,NOFILE] [--other 'D:\KAZAA\'] [--payload N]
//                   [--sparse N] [--long-names]
//     N files in HOSTDIR (created when missing). --mix gives integer weights for
//     the four verdicts (default 70,10,10,10); each verdict gets its share of N
//     exactly (largest remainder), spread over the files by the seed (default 1).
//     Ok files store the scan folder plus a name, Defective ones a path without
//     ":\" at characters 2 and 3, OtherPath ones --other plus a name, NoFile ones
//     no signature. Names are short ("F0000001.DAT"), and with --long-names half
//     of them are long host names with blanks. Every stored name begins with "T",
//     so a foreign prefix cut at the scan folder's length varies little.
//
// The same arguments and seed give the same files. Nothing is printed; a failure
// prints one line to stderr and ends with status 2.

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// Shared with the tests; the generator is built on its own, so by its place.
#include "../tests/support/trailer_bytes.h"

namespace {

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "make_statefiles: %s\n", message.c_str());
  std::exit(2);
}

enum class Kind { kOk, kDefective, kOtherPath, kNoFile };

// The trailer reader accepts a marker only in the last 300 bytes of a file.
constexpr size_t kMaxTrailer = 300;

std::string MakeTrailer(std::string_view dos_path, const TrailerLayout& layout) {
  std::string trailer = TrailerBytes(dos_path, layout);
  if (trailer.size() > kMaxTrailer)
    Fail("path too long for a trailer (" + std::to_string(dos_path.size()) + " bytes)");
  return trailer;
}

void WriteAll(int fd, const char* bytes, size_t size, off_t offset, const std::string& path) {
  while (size > 0) {
    ssize_t written = pwrite(fd, bytes, size, offset);
    if (written < 0) {
      if (errno == EINTR) continue;
      Fail("cannot write " + path + ": " + std::strerror(errno));
    }
    bytes += written;
    size -= size_t(written);
    offset += written;
  }
}

// payload bytes of filler, then the trailer; with sparse > 0 the file is sparse
// bytes long and only the trailer is written.
void WriteStateFile(const std::string& path, const std::string& trailer, uint64_t payload,
                    uint64_t sparse) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("cannot create " + path + ": " + std::strerror(errno));
  if (sparse > 0) {
    if (sparse < trailer.size()) Fail("--sparse is smaller than the trailer");
    if (ftruncate(fd, off_t(sparse)) != 0)
      Fail("cannot size " + path + ": " + std::strerror(errno));
    WriteAll(fd, trailer.data(), trailer.size(), off_t(sparse - trailer.size()), path);
  } else {
    // Filler that never holds FF, so it can never look like a marker.
    static const std::string filler = [] {
      std::string bytes(65536, '\0');
      for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i % 251);
      return bytes;
    }();
    uint64_t offset = 0;
    while (offset < payload) {
      size_t chunk = size_t(std::min<uint64_t>(payload - offset, filler.size()));
      WriteAll(fd, filler.data(), chunk, off_t(offset), path);
      offset += chunk;
    }
    WriteAll(fd, trailer.data(), trailer.size(), off_t(payload), path);
  }
  if (close(fd) != 0) Fail("cannot close " + path + ": " + std::strerror(errno));
}

uint64_t ParseCount(const std::string& option, const char* text) {
  char* end = nullptr;
  errno = 0;
  unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || text[0] == '-')
    Fail(option + " needs a whole number, not '" + text + "'");
  return value;
}

std::array<uint64_t, 4> ParseMix(const char* text) {
  std::array<uint64_t, 4> weights{};
  std::string rest = text;
  for (size_t i = 0; i < 4; ++i) {
    size_t comma = rest.find(',');
    if ((i < 3) != (comma != std::string::npos)) Fail("--mix needs four weights, as 70,10,10,10");
    weights[i] = ParseCount("--mix", rest.substr(0, comma).c_str());
    rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
  }
  if (weights[0] + weights[1] + weights[2] + weights[3] == 0) Fail("--mix weights are all 0");
  return weights;
}

// splitmix64: small, fast and the same on every platform.
struct Random {
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  uint64_t Below(uint64_t bound) { return Next() % bound; }
};

// Each verdict's share of count by largest remainder, in the order of the mix.
std::vector<Kind> ApportionKinds(uint64_t count, const std::array<uint64_t, 4>& weights,
                                 Random& random) {
  uint64_t total = weights[0] + weights[1] + weights[2] + weights[3];
  std::array<uint64_t, 4> shares{};
  std::array<uint64_t, 4> remainders{};
  uint64_t given = 0;
  for (size_t i = 0; i < 4; ++i) {
    shares[i] = count * weights[i] / total;
    remainders[i] = count * weights[i] % total;
    given += shares[i];
  }
  while (given < count) {
    size_t best = 0;
    for (size_t i = 1; i < 4; ++i)
      if (remainders[i] > remainders[best]) best = i;
    ++shares[best];
    remainders[best] = 0;
    ++given;
  }
  std::vector<Kind> kinds;
  kinds.reserve(count);
  for (size_t i = 0; i < 4; ++i) kinds.insert(kinds.end(), shares[i], Kind(i));
  for (size_t i = kinds.size(); i > 1; --i) std::swap(kinds[i - 1], kinds[random.Below(i)]);
  return kinds;
}

std::string Numbered(const char* format, uint64_t number) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, format, static_cast<unsigned long long>(number));
  return buffer;
}

const char* const kLongNames[] = {
    "Lied Nummer %llu von irgendwem.dat", "Film Teil %llu (deutsch).avi.dat",
    "Hoerbuch - Kapitel %llu.dat",        "mix tape %llu live.mp3.dat",
    "%llu Sonate in C-Dur.dat",
};

void MakeFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
    if (errno == ENOENT) {
      size_t slash = path.find_last_of('/');
      if (slash != std::string::npos && slash > 0) {
        MakeFolder(path.substr(0, slash));
        if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return;
      }
    }
    Fail("cannot create folder " + path + ": " + std::strerror(errno));
  }
}

int RunFile(int argc, char** argv) {
  if (argc < 3) Fail("usage: make_statefiles file HOSTPATH --path 'DOSPATH' [options]");
  std::string host_path = argv[2];
  std::string dos_path;
  bool have_path = false;
  uint64_t payload = 64;
  uint64_t sparse = 0;
  TrailerLayout options;
  for (int i = 3; i < argc; ++i) {
    std::string option = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) Fail(option + " needs a value");
      return argv[++i];
    };
    if (option == "--path") {
      dos_path = value();
      have_path = true;
    } else if (option == "--payload") {
      payload = ParseCount(option, value());
    } else if (option == "--sparse") {
      sparse = ParseCount(option, value());
    } else if (option == "--no-signature") {
      options.signature = false;
    } else if (option == "--no-marker") {
      options.marker = false;
    } else {
      Fail("unknown option " + option);
    }
  }
  if (!have_path) Fail("file needs --path");
  WriteStateFile(host_path, MakeTrailer(dos_path, options), payload, sparse);
  return 0;
}

int RunFolder(int argc, char** argv) {
  if (argc < 3) Fail("usage: make_statefiles folder HOSTDIR --count N --scan 'E:\\KAZAA\\'");
  std::string host_dir = argv[2];
  uint64_t count = 0;
  bool have_count = false;
  std::string scan;
  uint64_t seed = 1;
  std::array<uint64_t, 4> weights{70, 10, 10, 10};
  std::string other = "D:\\KAZAA\\";
  uint64_t payload = 512;
  uint64_t sparse = 0;
  bool long_names = false;
  for (int i = 3; i < argc; ++i) {
    std::string option = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) Fail(option + " needs a value");
      return argv[++i];
    };
    if (option == "--count") {
      count = ParseCount(option, value());
      have_count = true;
    } else if (option == "--scan") {
      scan = value();
    } else if (option == "--seed") {
      seed = ParseCount(option, value());
    } else if (option == "--mix") {
      weights = ParseMix(value());
    } else if (option == "--other") {
      other = value();
    } else if (option == "--payload") {
      payload = ParseCount(option, value());
    } else if (option == "--sparse") {
      sparse = ParseCount(option, value());
    } else if (option == "--long-names") {
      long_names = true;
    } else {
      Fail("unknown option " + option);
    }
  }
  if (!have_count) Fail("folder needs --count");
  if (scan.empty()) Fail("folder needs --scan");
  if (count > 9999999) Fail("--count is at most 9999999");
  if (scan.back() != '\\') scan += '\\';
  if (other.empty() || other.back() != '\\') other += '\\';

  MakeFolder(host_dir);
  Random random{seed};
  std::vector<Kind> kinds = ApportionKinds(count, weights, random);
  for (uint64_t index = 1; index <= count; ++index) {
    bool long_name = long_names && random.Below(2) == 1;
    std::string host_name;
    std::string stored_name;
    if (long_name) {
      const char* format = kLongNames[random.Below(std::size(kLongNames))];
      host_name = Numbered(format, index);
      stored_name = Numbered("Titel %llu - irgendwer.mp3", index);
    } else {
      host_name = Numbered("F%07llu.DAT", index);
      stored_name = Numbered("T%07llu.MP3", index);
    }
    std::string dos_path;
    TrailerLayout options;
    switch (kinds[index - 1]) {
      case Kind::kOk:
        dos_path = scan + stored_name;
        break;
      case Kind::kDefective:
        dos_path = random.Below(2) == 0 ? "\\\\SERVER\\SHARE\\" + stored_name : "KAPUTT";
        break;
      case Kind::kOtherPath:
        dos_path = other + stored_name;
        break;
      case Kind::kNoFile:
        dos_path = scan + stored_name;
        options.signature = false;
        break;
    }
    WriteStateFile(host_dir + "/" + host_name, MakeTrailer(dos_path, options), payload, sparse);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "file") return RunFile(argc, argv);
  if (mode == "folder") return RunFolder(argc, argv);
  Fail(
      "usage: make_statefiles file HOSTPATH --path 'DOSPATH' [options]\n"
      "       make_statefiles folder HOSTDIR --count N --scan 'E:\\KAZAA\\' [options]");
}
