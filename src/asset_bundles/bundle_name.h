#pragma once

#include <string_view>

namespace AssetBundleLoading {

// A bundle's name becomes a file name in the cache and the last part of its URL, so it must be a
// plain file name: not empty, not "." or "..", no '/', '\\' or control character (NUL, a newline,
// ...). Throws std::invalid_argument saying so otherwise.
void CheckBundleName(std::string_view name);

}  // namespace AssetBundleLoading
