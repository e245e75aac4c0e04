// The CP850 forms of host names: what a DOS program sees of a name that the
// host keeps in UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace folder_cache {

// "?" for what CP850 lacks and for control bytes, which no DOS name holds
// and which would break a listing's lines.
std::string LongFormOf(std::string_view host_name);
// Whether `host_name` is its own CP850 form, as most names are (ASCII
// without control bytes): LongFormOf would only copy it.
bool IsOwnLongForm(std::string_view host_name);
// Its size, without making it.
size_t LongFormSize(std::string_view host_name);

}  // namespace folder_cache
