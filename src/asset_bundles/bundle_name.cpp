#include "asset_bundles/bundle_name.h"

#include <fmt/format.h>

#include <stdexcept>
#include <string>

namespace AssetBundleLoading {

void CheckBundleName(std::string_view name) {
    bool plain = !name.empty() && name != "." && name != ".." &&
                 name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
    if (plain) return;
    std::string shown;
    for (char c : name.substr(0, 80)) {
        auto b = static_cast<unsigned char>(c);
        shown += b < 0x20 || b == 0x7F ? fmt::format("\\x{:02x}", b) : std::string(1, c);
    }
    throw std::invalid_argument(fmt::format("bundle name \"{}\" is not a plain file name", shown));
}

}  // namespace AssetBundleLoading
