#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cd {

// Bytes as text for documents that carry files (RFC 4648, with padding), on Boost's base64
// iterators.
std::string Base64Encode(std::string_view bytes);
// Nothing when the text is not base64 (a character outside its alphabet, a length that is not a
// multiple of four, padding anywhere but at the end).
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace cd
