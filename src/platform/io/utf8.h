#pragma once

#include <string_view>

namespace cd {

// True when `text` is well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
// The same rule nlohmann/json applies when it writes a string.
bool IsValidUtf8(std::string_view text);

}  // namespace cd
