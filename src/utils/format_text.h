#pragma once

#include <string>
#include <string_view>

namespace Utils {

// The format with every "{0}" replaced by the value: how the localised texts take their number.
std::string FormatText(std::string_view format, std::string_view value);

}  // namespace Utils
