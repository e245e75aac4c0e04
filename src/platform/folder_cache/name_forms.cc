#include "platform/folder_cache/name_forms.h"

#include <algorithm>

#include "common/cp850.h"

namespace folder_cache {

std::string LongFormOf(std::string_view host_name) {
  // ASCII is its own CP850 form; most names are nothing else.
  bool ascii = std::all_of(host_name.begin(), host_name.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  std::string long_name = ascii ? std::string(host_name) : common::cp850::FromUtf8(host_name);
  for (char& c : long_name)
    if (static_cast<unsigned char>(c) < 32) c = '?';
  return long_name;
}

bool IsOwnLongForm(std::string_view host_name) {
  return std::all_of(host_name.begin(), host_name.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) < 0x80;
  });
}

size_t LongFormSize(std::string_view host_name) {
  // One CP850 byte for each character decoded, as LongFormOf makes them.
  size_t size = 0;
  for (size_t at = 0; at < host_name.size(); ++size) common::cp850::DecodeUtf8(host_name, at);
  return size;
}

}  // namespace folder_cache
