/*
 * Converts between bytes and padded base64 text by regrouping bits, 8 to 6 and back, through
 * Boost's iterators. Padding is handled by hand on both sides.
 */
#include "platform/io/base64.h"

#include <boost/archive/iterators/base64_from_binary.hpp>
#include <boost/archive/iterators/binary_from_base64.hpp>
#include <boost/archive/iterators/transform_width.hpp>

namespace cd {
namespace {

namespace it = boost::archive::iterators;
using ToBase64 = it::base64_from_binary<it::transform_width<std::string_view::const_iterator, 6, 8>>;
using FromBase64 = it::transform_width<it::binary_from_base64<std::string::const_iterator>, 8, 6>;

bool InAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

}  // namespace

std::string Base64Encode(std::string_view bytes) {
    std::string out(ToBase64(bytes.begin()), ToBase64(bytes.end()));
    // One leftover byte gives two '=', two give one; the outer % 3 turns the 3 of an exact
    // multiple into none.
    out.append((3 - bytes.size() % 3) % 3, '=');
    return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
    // '=' is outside the alphabet, so a third one or one in the middle is refused here.
    for (size_t i = 0; i + padding < text.size(); ++i)
        if (!InAlphabet(text[i])) return std::nullopt;
    // The padding stands for zero bits, which decode to the bytes dropped below.
    std::string body(text.substr(0, text.size() - padding));
    // "TQ==" becomes "TQAA", which decodes to three bytes; dropping two leaves "M".
    body.append(padding, 'A');
    std::string out(FromBase64(body.cbegin()), FromBase64(body.cend()));
    out.resize(out.size() - padding);
    return out;
}

}  // namespace cd
