/*
 * Copies the format piece by piece, resuming past each "{0}", so one that stands inside the value
 * is left alone.
 */
#include "utils/format_text.h"

namespace Utils {

std::string FormatText(std::string_view format, std::string_view value) {
    std::string out;
    size_t from = 0;
    for (size_t at; (at = format.find("{0}", from)) != std::string_view::npos; from = at + 3) {
        out.append(format, from, at - from);
        out += value;
    }
    out.append(format, from, std::string_view::npos);
    return out;
}

}  // namespace Utils
