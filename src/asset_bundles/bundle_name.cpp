/*
 * Rejects names that could leave the cache folder or break a URL or log line, and quotes the
 * offender in readable form.
 */
#include "asset_bundles/bundle_name.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace AssetBundleLoading {

namespace {

// Control characters (a newline, say) would split the log lines that name the bundle.
bool IsControl(char c) {
    // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would count as below 0x20.
    auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
}

}  // namespace

void CheckBundleName(std::string_view name) {
    bool plain = !name.empty() && name != "." && name != ".." &&
                 name.find_first_of(std::string_view("/\\", 2)) == std::string_view::npos &&
                 std::none_of(name.begin(), name.end(), IsControl);
    if (plain) return;
    std::string shown;
    // At most 80 bytes are quoted; a newline appears as \x0a.
    for (char c : name.substr(0, 80)) {
        shown += IsControl(c) ? fmt::format("\\x{:02x}", static_cast<unsigned char>(c)) : std::string(1, c);
    }
    throw std::invalid_argument(fmt::format("bundle name \"{}\" is not a plain file name", shown));
}

}  // namespace AssetBundleLoading
