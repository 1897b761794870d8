#include "platform/core/json_writer.h"

#include <cstring>

#include "platform/core/utf8.h"

namespace cd {

void AppendJsonString(std::string& out, std::string_view s) {
    static const char* hex = "0123456789abcdef";
    out += '"';
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
            // Copy the run of plain characters in one go.
            size_t j = i + 1;
            while (j < s.size()) {
                auto d = static_cast<unsigned char>(s[j]);
                if (d < 0x20 || d >= 0x80 || d == '"' || d == '\\') break;
                ++j;
            }
            out.append(s.data() + i, j - i);
            i = j;
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; ++i; continue;
            case '\\': out += "\\\\"; ++i; continue;
            case '\n': out += "\\n"; ++i; continue;
            case '\r': out += "\\r"; ++i; continue;
            case '\t': out += "\\t"; ++i; continue;
            case '\b': out += "\\b"; ++i; continue;
            case '\f': out += "\\f"; ++i; continue;
            default: break;
        }
        if (c < 0x20) {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
            ++i;
            continue;
        }
        char32_t cp;
        size_t n = DecodeUtf8(s, i, cp);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(s.data() + i, n);
            i += n;
        }
    }
    out += '"';
}

void JsonWriter::WriteString(std::string_view s) { AppendJsonString(out_, s); }

void JsonWriter::WriteFlags(const std::vector<bool>& flags) {
    // Built in a small buffer and appended a block at a time.
    char block[512];
    size_t used = 0;
    out_ += '[';
    bool first = true;
    for (bool flag : flags) {
        if (used > sizeof block - 8) {
            out_.append(block, used);
            used = 0;
        }
        if (!first) block[used++] = ',';
        first = false;
        if (flag) {
            std::memcpy(block + used, "true", 4);
            used += 4;
        } else {
            std::memcpy(block + used, "false", 5);
            used += 5;
        }
    }
    out_.append(block, used);
    out_ += ']';
}

}  // namespace cd
