/*
 * Checks Base64 in both directions, with padding required, and that malformed text gives an empty
 * result instead of a partial one.
 */
#include "platform/io/base64.h"

#include <gtest/gtest.h>

namespace cd::test {
namespace {

TEST(Base64, TheStandardsVectorsBothWaysAndAnyByte) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [bytes, text] : vectors) {
        EXPECT_EQ(Base64Encode(bytes), text);
        EXPECT_EQ(Base64Decode(text), bytes);
    }
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    // Divided by 3, these lengths leave 2, 0 and 1 bytes, so the endings with one "=", none and
    // two are all run with byte values up to 255.
    for (size_t n : {254u, 255u, 256u}) EXPECT_EQ(Base64Decode(Base64Encode(all.substr(0, n))), all.substr(0, n));
}

TEST(Base64, TextThatIsNotBase64DecodesToNothing) {
    for (const char* text : {"Zm9", "Zm=v", "Zm9v!A==", "Z===", "Zm9v\nYmFy", "====", "Zm 9"})
        EXPECT_FALSE(Base64Decode(text)) << text;
}

}  // namespace
}  // namespace cd::test
