/*
 * A single cursor, pos_, moves forward through the text, and each method checks the grammar of
 * what it consumes as it goes. Callers drive it: Peek tells the kind of the next value without
 * consuming it, then the matching read method or SkipValue takes that value whole, and NextKey and
 * NextElement handle the separators and closing brackets between values. Most readers start
 * exactly at pos_ without skipping white space, so Peek has to come first. Errors leave through
 * Fail, which reports pos_, so several branches step the cursor back before calling it.
 */
#include "platform/core/json_fast_reader.h"

#include <fmt/format.h>
#include <locale.h>
#include <stdlib.h>

#include <cmath>

#include "platform/core/utf8.h"

namespace cd {
namespace {

// Plain comparisons hold for bytes above 0x7F too, where isdigit on a negative char would be
// undefined.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Numbers are read in the "C" locale whatever the process's locale says, as the DOM parser does.
locale_t CLocale() {
    // Made once, on first use, and kept for the life of the process; only the numeric category
    // matters here, since it sets the decimal point.
    static locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

}  // namespace

// The offset counts from 0 and includes a skipped byte-order mark.
void JsonPull::Fail(std::string_view what) const {
    throw JsonError(fmt::format("text is not JSON: {} at byte {}", what, pos_));
}

void JsonPull::BeginDocument() {
    // No JSON value starts with 0xEF, so a text that does must carry the whole mark EF BB BF.
    if (!text_.empty() && static_cast<unsigned char>(text_[0]) == 0xEF) {
        if (text_.size() < 3 || static_cast<unsigned char>(text_[1]) != 0xBB ||
            static_cast<unsigned char>(text_[2]) != 0xBF)
            Fail("a broken byte-order mark");
        pos_ = 3;
    }
}

void JsonPull::EndDocument() {
    SkipSpace();
    // The DOM parser takes a NUL byte for the end of the text; whatever follows it is not read.
    if (pos_ != text_.size() && text_[pos_] != '\0') Fail("more text after the value");
}

// Judges by the first byte alone: "-x" is still a Number and "nul" still Null, and the read that
// follows rejects them. The end of the text gives Invalid, not an error.
JsonPull::Kind JsonPull::Peek() {
    SkipSpace();
    if (pos_ >= text_.size()) return Kind::Invalid;
    switch (text_[pos_]) {
        case '{':
            return Kind::Object;
        case '[':
            return Kind::Array;
        case '"':
            return Kind::String;
        case 't':
            return Kind::True;
        case 'f':
            return Kind::False;
        case 'n':
            return Kind::Null;
        case '-':
            return Kind::Number;
        default:
            return IsDigit(text_[pos_]) ? Kind::Number : Kind::Invalid;
    }
}

void JsonPull::Expect(char c) {
    SkipSpace();
    if (pos_ >= text_.size() || text_[pos_] != c) Fail(fmt::format("expected '{}'", c));
    ++pos_;
}

// Does not look past the word: in "truex" the x is left for the caller's next step to reject.
void JsonPull::Literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) Fail(fmt::format("expected '{}'", word));
    pos_ += word.size();
}

void JsonPull::BeginObject() {
    Expect('{');
    // One flag serves all nesting levels, because NextKey clears it before the key's value is
    // read. In {"a":{}} the outer object clears it at "a", the inner one sets it and clears it at
    // its own brace, and the outer one then correctly expects a comma or a brace.
    expectKey_ = true;
}

bool JsonPull::NextKey(std::string_view& key) {
    SkipSpace();
    if (pos_ >= text_.size()) Fail("an unterminated object");
    if (expectKey_) {
        expectKey_ = false;
        if (text_[pos_] == '}') {
            ++pos_;
            return false;
        }
    } else if (text_[pos_] == ',') {
        // After a comma a key must follow, so {"a":1,} fails below instead of ending the object.
        ++pos_;
        SkipSpace();
    } else if (text_[pos_] == '}') {
        ++pos_;
        return false;
    } else {
        Fail("expected ',' or '}'");
    }
    if (pos_ >= text_.size() || text_[pos_] != '"') Fail("expected a key");
    // The view points into the text or, for a key with escapes, into keyScratch_, which a later
    // NextKey may overwrite, even one in a nested object.
    key = StringToken(keyScratch_, true);
    Expect(':');
    return true;
}

void JsonPull::BeginArray() {
    Expect('[');
    expectElement_ = true;
}

bool JsonPull::NextElement() {
    SkipSpace();
    if (pos_ >= text_.size()) Fail("an unterminated list");
    char c = text_[pos_];
    if (expectElement_) {
        expectElement_ = false;
        // The first element is left unread, since no comma precedes it.
        if (c != ']') return true;
        ++pos_;
        return false;
    }
    ++pos_;
    if (c == ',') return true;
    if (c == ']') return false;
    // Steps back so that the error names the offending byte.
    --pos_;
    Fail("expected ',' or ']'");
}

bool JsonPull::ReadBool() {
    if (pos_ < text_.size() && text_[pos_] == 't') {
        Literal("true");
        return true;
    }
    Literal("false");
    return false;
}

void JsonPull::ReadNull() { Literal("null"); }

JsonPull::Number JsonPull::ReadNumber() {
    SkipSpace();
    const size_t start = pos_;
    const size_t n = text_.size();
    bool negative = false;
    if (pos_ < n && text_[pos_] == '-') {
        negative = true;
        ++pos_;
    }
    if (pos_ >= n || !IsDigit(text_[pos_])) Fail("expected a digit");
    std::uint64_t magnitude = 0;
    bool overflow = false;
    // A leading zero stands alone: "012" reads as 0, and the 1 left behind fails at the next
    // separator check.
    if (text_[pos_] == '0') {
        ++pos_;
    } else {
        while (pos_ < n && IsDigit(text_[pos_])) {
            unsigned d = static_cast<unsigned>(text_[pos_] - '0');
            // Tests before multiplying whether the next digit still fits. With 1844674407370955161
            // read so far, a 5 gives exactly UINT64_MAX and passes, while a 6 sets the flag. The
            // magnitude may wrap afterwards, but the flag stays set and the value is then not
            // used.
            if (magnitude > (UINT64_MAX - d) / 10) overflow = true;
            magnitude = magnitude * 10 + d;
            ++pos_;
        }
    }
    bool isFloat = false;
    if (pos_ < n && text_[pos_] == '.') {
        ++pos_;
        if (pos_ >= n || !IsDigit(text_[pos_])) Fail("expected a digit after the point");
        while (pos_ < n && IsDigit(text_[pos_])) ++pos_;
        isFloat = true;
    }
    if (pos_ < n && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
        ++pos_;
        if (pos_ < n && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
        if (pos_ >= n || !IsDigit(text_[pos_])) Fail("expected a digit in the exponent");
        while (pos_ < n && IsDigit(text_[pos_])) ++pos_;
        isFloat = true;
    }

    // So 12 comes out as Unsigned, -12 and -0 as Integer, and 12.0 and 1e2 as Float.
    Number out;
    if (!isFloat && !overflow) {
        if (!negative) {
            out.type = Number::Type::Unsigned;
            out.u = magnitude;
            return out;
        }
        constexpr std::uint64_t kMinMagnitude = std::uint64_t(1) << 63;
        if (magnitude <= kMinMagnitude) {
            out.type = Number::Type::Integer;
            // 2^63 has no positive int64_t form to negate, so INT64_MIN is picked directly;
            // -9223372036854775809 goes on to the double below.
            out.i = magnitude == kMinMagnitude ? INT64_MIN : -static_cast<std::int64_t>(magnitude);
            return out;
        }
    }
    // Fractions, exponents and integers past 64 bits are doubles, as in the DOM.
    std::string token(text_.substr(start, pos_ - start));
    char* end = nullptr;
    out.type = Number::Type::Float;
    // strtod_l needs a terminated string, which a view of the text does not promise, hence the
    // copy. 1e400 becomes infinity and is rejected next.
    out.d = strtod_l(token.c_str(), &end, CLocale());
    if (!std::isfinite(out.d)) Fail("a number too large for a double");
    return out;
}

void JsonPull::ReadString(std::string& out) {
    std::string_view v = StringToken(out, false);
    if (v.data() != out.data()) out.assign(v);
}

std::string_view JsonPull::StringToken(std::string& scratch, bool keepView) {
    const size_t n = text_.size();
    ++pos_;  // the opening quote
    const size_t start = pos_;
    // First pass: a string without escapes needs no decoding, so it is only checked here and taken
    // as one slice.
    while (pos_ < n) {
        auto c = static_cast<unsigned char>(text_[pos_]);
        if (c == '"') {
            std::string_view v = text_.substr(start, pos_ - start);
            ++pos_;
            if (keepView) return v;
            scratch.assign(v);
            return scratch;
        }
        if (c == '\\') break;
        if (c < 0x20) Fail("a control character in a text");
        if (c >= 0x80)
            Utf8Sequence();
        else
            ++pos_;
    }
    if (pos_ >= n) Fail("an unterminated text");

    // An escape was met: the part already checked is copied, and the rest is decoded piece by
    // piece from the backslash on.
    scratch.assign(text_.data() + start, pos_ - start);
    while (pos_ < n) {
        auto c = static_cast<unsigned char>(text_[pos_]);
        if (c == '"') {
            ++pos_;
            return scratch;
        }
        if (c < 0x20) Fail("a control character in a text");
        if (c >= 0x80) {
            size_t s = pos_;
            Utf8Sequence();
            scratch.append(text_.data() + s, pos_ - s);
            continue;
        }
        if (c != '\\') {
            scratch += static_cast<char>(c);
            ++pos_;
            continue;
        }
        // A backslash as the last byte leaves the loop for the unterminated error at the end.
        if (++pos_ >= n) break;
        char e = text_[pos_++];
        switch (e) {
            case '"':
                scratch += '"';
                break;
            case '\\':
                scratch += '\\';
                break;
            case '/':
                scratch += '/';
                break;
            case 'b':
                scratch += '\b';
                break;
            case 'f':
                scratch += '\f';
                break;
            case 'n':
                scratch += '\n';
                break;
            case 'r':
                scratch += '\r';
                break;
            case 't':
                scratch += '\t';
                break;
            case 'u': {
                unsigned cp = Hex4();
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (pos_ + 1 >= n || text_[pos_] != '\\' || text_[pos_ + 1] != 'u')
                        Fail("a high surrogate without its low half");
                    pos_ += 2;
                    unsigned low = Hex4();
                    if (low < 0xDC00 || low > 0xDFFF) Fail("a high surrogate without its low half");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    Fail("a low surrogate on its own");
                }
                AppendUtf8(scratch, cp);
                break;
            }
            default:
                --pos_;
                Fail("an unknown escape");
        }
    }
    Fail("an unterminated text");
}

unsigned JsonPull::Hex4() {
    // Checked once up front, so the loop can index four digits freely.
    if (pos_ + 4 > text_.size()) Fail("a short \\u escape");
    unsigned v = 0;
    for (int k = 0; k < 4; ++k) {
        char c = text_[pos_++];
        v <<= 4;
        if (c >= '0' && c <= '9')
            v |= static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            v |= static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            v |= static_cast<unsigned>(c - 'A' + 10);
        else
            Fail("a bad \\u escape");
    }
    return v;
}

// The well-formed sequences of RFC 3629: no overlong forms, no surrogates, nothing past U+10FFFF.
void JsonPull::Utf8Sequence() {
    const size_t n = text_.size();
    auto c = static_cast<unsigned char>(text_[pos_]);
    // Checks the k-th byte after the lead. The cursor moves only once the whole sequence has
    // passed, so an error names its first byte.
    auto in = [&](size_t k, unsigned lo, unsigned hi) {
        if (pos_ + k >= n) Fail("ill-formed UTF-8");
        auto b = static_cast<unsigned char>(text_[pos_ + k]);
        if (b < lo || b > hi) Fail("ill-formed UTF-8");
    };
    size_t len;
    if (c >= 0xC2 && c <= 0xDF) {
        in(1, 0x80, 0xBF);
        len = 2;
    } else if (c == 0xE0) {
        // E0 9F BF would be U+07FF, which fits in two bytes.
        in(1, 0xA0, 0xBF);
        in(2, 0x80, 0xBF);
        len = 3;
    } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
        in(1, 0x80, 0xBF);
        in(2, 0x80, 0xBF);
        len = 3;
    } else if (c == 0xED) {
        // ED A0 80 would be U+D800, the first surrogate.
        in(1, 0x80, 0x9F);
        in(2, 0x80, 0xBF);
        len = 3;
    } else if (c == 0xF0) {
        // F0 8F BF BF would be U+FFFF, which fits in three bytes.
        in(1, 0x90, 0xBF);
        in(2, 0x80, 0xBF);
        in(3, 0x80, 0xBF);
        len = 4;
    } else if (c >= 0xF1 && c <= 0xF3) {
        in(1, 0x80, 0xBF);
        in(2, 0x80, 0xBF);
        in(3, 0x80, 0xBF);
        len = 4;
    } else if (c == 0xF4) {
        // F4 90 80 80 would be U+110000.
        in(1, 0x80, 0x8F);
        in(2, 0x80, 0xBF);
        in(3, 0x80, 0xBF);
        len = 4;
    } else {
        // Stray continuation bytes, C0 and C1, and F5 upwards cannot lead a sequence.
        Fail("ill-formed UTF-8");
    }
    pos_ += len;
}

void JsonPull::ReadBoolList(std::vector<bool>& out) {
    const size_t n = text_.size();
    const char* t = text_.data();
    ++pos_;  // '['
    // Filled apart and moved at the end, so a failure midway leaves out untouched.
    std::vector<bool> list;
    SkipSpace();
    if (pos_ < n && t[pos_] == ']') {
        ++pos_;
        out = std::move(list);
        return;
    }
    for (;;) {
        SkipSpace();
        if (pos_ + 4 <= n && t[pos_] == 't' && t[pos_ + 1] == 'r' && t[pos_ + 2] == 'u' && t[pos_ + 3] == 'e') {
            list.push_back(true);
            pos_ += 4;
        } else if (pos_ + 5 <= n && t[pos_] == 'f' && t[pos_ + 1] == 'a' && t[pos_ + 2] == 'l' && t[pos_ + 3] == 's' &&
                   t[pos_ + 4] == 'e') {
            list.push_back(false);
            pos_ += 5;
        } else {
            // Keeps later elements at their index: [true, 1, false] gives true, false, false.
            // SkipValue also rejects a missing element, as in [true,].
            list.push_back(false);
            SkipValue();
        }
        SkipSpace();
        if (pos_ >= n) Fail("an unterminated list");
        char c = t[pos_++];
        if (c == ',') continue;
        if (c == ']') break;
        --pos_;
        Fail("expected ',' or ']'");
    }
    out = std::move(list);
}

void JsonPull::SkipValue() {
    // Open brackets are kept here instead of in recursive calls, so deep nesting does not use up
    // the call stack. For {"a":[1]} it grows to "}]", and the value ends when it is empty again.
    std::string closers;  // the brackets still open, innermost last
    std::string scratch;
    auto skipKey = [&] {
        SkipSpace();
        if (pos_ >= text_.size() || text_[pos_] != '"') Fail("expected a key");
        StringToken(scratch, true);
        Expect(':');
    };
    for (;;) {
        SkipSpace();
        if (pos_ >= text_.size()) Fail("expected a value");
        char c = text_[pos_];
        bool opened = false;
        if (c == '{' || c == '[') {
            char close = c == '{' ? '}' : ']';
            ++pos_;
            SkipSpace();
            if (pos_ < text_.size() && text_[pos_] == close) {
                ++pos_;
            } else {
                closers += close;
                if (close == '}') skipKey();
                // A non-empty bracket: its first value comes next, so the closing step is passed
                // over. An empty pair counts as a finished value.
                opened = true;
            }
        } else if (c == '"') {
            StringToken(scratch, true);
        } else if (c == 't') {
            Literal("true");
        } else if (c == 'f') {
            Literal("false");
        } else if (c == 'n') {
            Literal("null");
        } else if (c == '-' || IsDigit(c)) {
            // The result is dropped, but the checks still apply: 1e400 fails even under an unknown
            // key.
            ReadNumber();
        } else {
            Fail("expected a value");
        }
        if (opened) continue;
        // After a value: close what ends here, or go on to the next member.
        for (;;) {
            if (closers.empty()) return;
            SkipSpace();
            if (pos_ >= text_.size()) Fail("an unterminated list or object");
            char d = text_[pos_];
            if (d == ',') {
                ++pos_;
                if (closers.back() == '}') skipKey();
                // Back to the outer loop for the next value, which must be there: [1,] fails.
                break;
            }
            if (d != closers.back()) Fail(fmt::format("expected ',' or '{}'", closers.back()));
            ++pos_;
            closers.pop_back();
        }
    }
}

}  // namespace cd
