// Windows-1252, the code page of the Windows programs that wrote the paths
// in the state files' trailers, read into UTF-8 for a record outside DOS.
#pragma once

#include <string>
#include <string_view>

namespace common::windows1252 {

// Every byte as its character: 0x80 to 0x9F are the code page's own (the
// euro sign, curly quotes, ...), its five unused ones there the control
// characters of the same number, as Windows reads them; all others are
// Latin-1's. Nothing is lost: a byte goes to one character each.
std::string ToUtf8(std::string_view bytes);

}  // namespace common::windows1252
