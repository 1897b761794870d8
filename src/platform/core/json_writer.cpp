/*
 * Does the text work of the JSON writer that needs no templates: escaping strings and writing flag
 * lists. Both append to the caller's string and leave what it already holds. Strings are copied in
 * runs of plain ASCII, with the other bytes handled singly or as whole UTF-8 sequences, while flag
 * lists go through a table of ready-made text that is built on first use.
 */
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
        // Only the one offending byte is replaced, so decoding resumes at the next byte and valid
        // text after it is kept.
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

namespace {

// The text of eight flags in a row, each followed by a comma: "true,false,...,".
struct FlagGroup {
    // Eight times "false," is 48 characters, the longest case; there is no terminating zero, so
    // size is needed.
    char text[48];
    unsigned char size;
};

const FlagGroup* FlagGroups() {
    // Built once, under the language's guard for static locals, and kept until the process ends.
    static const auto* groups = [] {
        auto* table = new FlagGroup[256];
        for (int bits = 0; bits < 256; ++bits) {
            FlagGroup& g = table[bits];
            g.size = 0;
            for (int k = 0; k < 8; ++k) {
                const char* word = (bits >> k) & 1 ? "true," : "false,";
                size_t n = std::strlen(word);
                std::memcpy(g.text + g.size, word, n);
                g.size = static_cast<unsigned char>(g.size + n);
            }
        }
        return table;
    }();
    return groups;
}

}  // namespace

void JsonWriter::WriteFlags(const std::vector<bool>& flags) {
    // Flag lists are the bulk of a stored profile: eight at a time from a table, through a small
    // buffer appended a block at a time.
    const FlagGroup* groups = FlagGroups();
    char block[1024];
    size_t used = 0;
    out_ += '[';
    const size_t n = flags.size();
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        // The copy below takes all 48 bytes whatever the group's size, so the block is flushed
        // once used passes 1024 - 48 = 976.
        if (used > sizeof block - sizeof groups->text) {
            out_.append(block, used);
            used = 0;
        }
        unsigned bits = 0;
        // The first flag goes to the lowest bit, the order in which the table was built: only the
        // first flag set gives bits = 1, whose text is "true," and seven "false,", 47 characters.
        for (unsigned k = 0; k < 8; ++k) bits |= static_cast<unsigned>(flags[i + k]) << k;
        const FlagGroup& g = groups[bits];
        std::memcpy(block + used, g.text, sizeof g.text);
        used += g.size;
    }
    for (; i < n; ++i) {
        if (flags[i]) {
            std::memcpy(block + used, "true,", 5);
            used += 5;
        } else {
            std::memcpy(block + used, "false,", 6);
            used += 6;
        }
    }
    if (n) --used;  // the last comma
    out_.append(block, used);
    out_ += ']';
}

}  // namespace cd
