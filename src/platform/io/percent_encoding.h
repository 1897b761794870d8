#pragma once

#include <string>
#include <string_view>

namespace cd {

// Writes text for a URL: every byte but the unreserved ones (letters, digits, "-._~") and those
// in `keep` becomes %XX. A plain name comes out as it went in.
std::string PercentEncode(std::string_view text, std::string_view keep = {});

}  // namespace cd
