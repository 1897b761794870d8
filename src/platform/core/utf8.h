#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cd {

// Decodes the well-formed UTF-8 sequence at text[i] into cp and returns its length, or 0 when it
// is not one (overlong forms, surrogates and anything past U+10FFFF are not).
std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& cp);

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t cp);

// True when `text` is well-formed UTF-8 throughout: the same rule nlohmann/json applies when it
// writes a string.
bool IsValidUtf8(std::string_view text);

}  // namespace cd
