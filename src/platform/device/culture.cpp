/*
 * Writes numbers with a culture's separators and percent style, and maps the case of UTF-8 text. A
 * format string is parsed into a layout, the value becomes exact decimal digits, and these are
 * shifted for percent, rounded and only then given sign, padding and separators. Floating and
 * integer values differ in how they obtain their digits; the "G" form skips the layout step
 * altogether. The two cultures are static objects, so the current one is held as a plain pointer,
 * filled from the environment on first use.
 */
#include "platform/device/culture.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "platform/core/app_static.h"
#include "platform/core/utf8.h"

namespace cd {
namespace {

// Null until first asked for in a run; then taken from the environment.
AppStatic<const Culture*> current{nullptr};

// U+00A0 as its two UTF-8 bytes. Culture stores views, not strings, so whatever it is built from
// must outlive it, as literals do.
constexpr std::string_view kNoBreakSpace = "\xC2\xA0";

// A non-negative decimal number as digit texts, so rounding and the percent shift are exact.
struct DecimalDigits {
    std::string integer;   // no leading zeros; empty for zero
    std::string fraction;  // exact, no trailing zeros

    // Looks at every digit rather than testing for empty strings, because rounding pads the
    // fraction with zeros.
    bool IsZero() const {
        for (char c : integer)
            if (c != '0') return false;
        for (char c : fraction)
            if (c != '0') return false;
        return true;
    }

    // Moves digits across the point one at a time, supplying zeros once the fraction runs out.
    // Digits .457 shifted by 2 become 45.7, and .005 becomes 00.5, which the final trim reduces to
    // an empty integer part and "5".
    void ShiftPointRight(std::size_t places) {
        while (places-- > 0) {
            if (fraction.empty()) {
                integer.push_back('0');
            } else {
                integer.push_back(fraction.front());
                fraction.erase(fraction.begin());
            }
        }
        TrimLeadingZeros();
    }

    // Half away from zero: on the exact digits that is "the first dropped digit is 5 or more".
    void RoundTo(std::size_t decimals) {
        // Nothing is dropped here, so the value stays exact and only gains zeros up to the
        // requested width.
        if (fraction.size() <= decimals) {
            fraction.append(decimals - fraction.size(), '0');
            return;
        }
        // One digit is enough to decide because the digits are exact. The double nearest 1.005 is
        // slightly smaller and starts 1.00499, so with two decimals the dropped digit is 4 and the
        // result is 1.00.
        bool up = fraction[decimals] >= '5';
        fraction.resize(decimals);
        if (!up) return;
        // Carries leftwards: each 9 turns to 0 until a smaller digit can take the increment. The
        // index is unsigned, so it is tested before it is decremented.
        for (std::size_t i = fraction.size(); i-- > 0;) {
            if (fraction[i] != '9') {
                ++fraction[i];
                return;
            }
            fraction[i] = '0';
        }
        for (std::size_t i = integer.size(); i-- > 0;) {
            if (integer[i] != '9') {
                ++integer[i];
                return;
            }
            integer[i] = '0';
        }
        // Reached when the integer part was all nines or empty: 99.5 rounded to no decimals goes
        // through 00 to 100, and 0.5 becomes 1.
        integer.insert(integer.begin(), '1');
    }

    void TrimLeadingZeros() {
        std::size_t n = 0;
        while (n < integer.size() && integer[n] == '0') ++n;
        integer.erase(0, n);
    }
};

// The magnitude must be finite and not negative, since everything before the point is taken as
// digits. Floating filters out NaN and infinity and passes the absolute value.
DecimalDigits ExactDigits(double magnitude) {
    // Every finite double has a terminating decimal expansion with at most 1074 fraction digits;
    // fmt prints it exactly, and unlike printf never with the C locale's decimal sign.
    std::string printed = fmt::format("{:.1100f}", magnitude);
    std::string_view text(printed);
    auto point = text.find('.');
    DecimalDigits d;
    d.integer = std::string(text.substr(0, point));
    if (point != std::string_view::npos) {
        auto fraction = text.substr(point + 1);
        auto last = fraction.find_last_not_of('0');
        // With nothing but zeros after the point the search finds no digit, and the fraction is
        // stored empty.
        d.fraction = last == std::string_view::npos ? std::string() : std::string(fraction.substr(0, last + 1));
    }
    d.TrimLeadingZeros();
    return d;
}

enum class Kind { General, Number, Fixed, Percent, ZeroPattern };

struct NumberLayout {
    Kind kind = Kind::General;
    std::size_t decimals = 0;
    // Read only for zero patterns; the other kinds use a minimum of one digit.
    std::size_t minIntegerDigits = 1;
};

[[noreturn]] void BadFormat(std::string_view format) {
    throw std::invalid_argument(fmt::format("unsupported number format \"{}\"", format));
}

NumberLayout ParseFormat(std::string_view format) {
    NumberLayout layout;
    if (format.empty() || format == "G" || format == "g") return layout;
    char first = format.front();
    if (first == 'N' || first == 'n' || first == 'F' || first == 'f' || first == 'P' || first == 'p') {
        layout.kind = (first == 'N' || first == 'n')   ? Kind::Number
                      : (first == 'F' || first == 'f') ? Kind::Fixed
                                                       : Kind::Percent;
        auto digits = format.substr(1);
        // A bare letter means two decimals, so "N" equals "N2".
        if (digits.empty()) {
            layout.decimals = 2;
            return layout;
        }
        // Two digits cap the decimals at 99 and keep the conversion below from overflowing.
        if (digits.size() > 2) BadFormat(format);
        for (char c : digits)
            if (c < '0' || c > '9') BadFormat(format);
        layout.decimals = static_cast<std::size_t>(std::atoi(std::string(digits).c_str()));
        return layout;
    }
    // Zero patterns: "0", "00", "00.00", ...
    auto point = format.find('.');
    // Without a point, substr runs to the end and the whole format is the integer part.
    auto integerPart = format.substr(0, point);
    auto fractionPart = point == std::string_view::npos ? std::string_view() : format.substr(point + 1);
    // Both sides of a point need at least one zero: ".00" and "0." are rejected.
    if (integerPart.empty() || (point != std::string_view::npos && fractionPart.empty())) BadFormat(format);
    for (char c : integerPart)
        if (c != '0') BadFormat(format);
    for (char c : fractionPart)
        if (c != '0') BadFormat(format);
    layout.kind = Kind::ZeroPattern;
    layout.minIntegerDigits = integerPart.size();
    layout.decimals = fractionPart.size();
    return layout;
}

// A separator goes before a digit when the count of digits left, that one included, is a multiple
// of three. For 1234567 that happens at indexes 1 and 4, giving 1,234,567.
std::string Grouped(const std::string& digits, std::string_view separator) {
    std::string out;
    std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return out;
}

}  // namespace

// Shared by the floating and the integer paths once the value is exact digits.
struct CultureFormatter {
    static std::string Write(const Culture& c, bool negative, DecimalDigits d, const NumberLayout& layout) {
        // The shift has to precede rounding: 0.45678 as "P1" becomes 45.678 and then 45.7, while
        // rounding first would give 0.5 and end as 50.0.
        if (layout.kind == Kind::Percent) d.ShiftPointRight(2);
        d.RoundTo(layout.decimals);
        d.TrimLeadingZeros();
        // A value that rounds to zero is written without a sign.
        if (d.IsZero()) negative = false;

        std::string integer = d.integer;
        std::size_t minDigits = layout.kind == Kind::ZeroPattern ? layout.minIntegerDigits : 1;
        // Zero arrives with an empty integer part, so this padding also supplies its "0". The
        // pattern "00.00" turns 7.5 into 07.50.
        if (integer.size() < minDigits) integer.insert(0, minDigits - integer.size(), '0');
        bool grouped = layout.kind == Kind::Number || layout.kind == Kind::Percent;

        std::string out;
        if (negative) out += '-';
        out += grouped ? Grouped(integer, c.group_) : integer;
        if (layout.decimals > 0) {
            out += c.decimal_;
            out += d.fraction;
        }
        if (layout.kind == Kind::Percent) {
            if (c.percent_ == Culture::PercentPattern::Spaced) out += c.percentSpace_;
            out += '%';
        }
        return out;
    }

    // Adapts fmt's shortest text: the culture's decimal sign replaces the point, the exponent
    // letter becomes a capital and negative zero loses its sign. In Russian 1.5e+20 reads 1,5E+20.
    // No grouping is applied.
    static std::string General(const Culture& c, std::string text) {
        if (text == "-0") return "0";
        std::string out;
        for (char ch : text) {
            if (ch == '.')
                out += c.decimal_;
            else if (ch == 'e')
                out += 'E';
            else
                out += ch;
        }
        return out;
    }

    template <class F>
    static std::string Floating(const Culture& c, F value, std::string_view format) {
        // Parsed before the value is looked at, so a bad format throws even for NaN or infinity.
        NumberLayout layout = ParseFormat(format);
        if (std::isnan(value)) return "NaN";
        if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
        // fmt writes the shortest text that reads back the same value, of the value's own type.
        if (layout.kind == Kind::General) return General(c, fmt::format("{}", value));
        // Widening a float to double is exact, so the digits are those of the float itself.
        // Signbit also reports negative zero, whose sign Write then removes.
        return Write(c, std::signbit(value), ExactDigits(std::fabs(static_cast<double>(value))), layout);
    }
};

const Culture& Culture::EnglishUnitedStates() {
    static const Culture culture("en-US", ".", ",", PercentPattern::Adjacent, "");
    return culture;
}

const Culture& Culture::Russian() {
    static const Culture culture("ru-RU", ",", kNoBreakSpace, PercentPattern::Spaced, kNoBreakSpace);
    return culture;
}

const Culture& Culture::FromLocale(std::string_view locale) {
    // The two letters must end the text or be followed by a separator, so "rus" does not count as
    // Russian.
    if (locale.size() >= 2 && (locale[0] == 'r' || locale[0] == 'R') && (locale[1] == 'u' || locale[1] == 'U')) {
        if (locale.size() == 2 || locale[2] == '_' || locale[2] == '-' || locale[2] == '.' || locale[2] == '@')
            return Russian();
    }
    return EnglishUnitedStates();
}

const Culture& Culture::FromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(name);
        // The first non-empty variable decides alone: LC_ALL set to "C" gives English even when
        // LANG is Russian.
        if (value && *value) return FromLocale(value);
    }
    return EnglishUnitedStates();
}

const Culture& Culture::Current() {
    // The result is kept, so later changes to the environment go unnoticed while the pointer is
    // set.
    if (!*current) current = &FromEnvironment();
    return **current;
}

// Keeps only the address. That holds because the constructor is private and copying is deleted,
// which leaves the two static cultures as the objects to point at.
void Culture::SetCurrent(const Culture& culture) { current = &culture; }

std::string Culture::Format(double value, std::string_view format) const {
    return CultureFormatter::Floating(*this, value, format);
}

std::string Culture::Format(float value, std::string_view format) const {
    return CultureFormatter::Floating(*this, value, format);
}

// Sign and magnitude come separately because the magnitude of the smallest 64-bit integer, 2^63,
// does not fit the signed type.
std::string Culture::FormatInteger(bool negative, std::uint64_t magnitude, std::string_view format) const {
    NumberLayout layout = ParseFormat(format);
    DecimalDigits d;
    d.integer = std::to_string(magnitude);
    // Zero becomes an empty string here, as DecimalDigits requires; the general branch puts the
    // "0" back itself.
    d.TrimLeadingZeros();
    if (layout.kind == Kind::General) {
        std::string out = negative ? "-" : "";
        return out + (d.integer.empty() ? "0" : d.integer);
    }
    return CultureFormatter::Write(*this, negative, std::move(d), layout);
}

namespace {

// Simple (one to one) upper-case mapping for the scripts our texts use.
char32_t UpperCodePoint(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 0x20;
    if (c < 0x80) return c;
    if (c == 0x00B5) return 0x039C;  // micro sign -> Greek capital mu
    // 0x00F7 is the division sign. 0x00DF, sharp s, stays unchanged because its usual capital form
    // is two letters.
    if (c >= 0x00E0 && c <= 0x00FE && c != 0x00F7) return c - 0x20;
    if (c == 0x00FF) return 0x0178;
    if (c >= 0x0100 && c <= 0x017F) {
        // Must come before the parity rule, which would turn 0x0131 into 0x0130.
        if (c == 0x0131) return U'I';  // dotless i
        if (c == 0x017F) return U'S';  // long s
        if (c == 0x0138 || c == 0x0149) return c;
        // Letters here come in neighbouring pairs, but which parity is the capital changes between
        // stretches: 0x0101 maps down to 0x0100, and 0x013A down to 0x0139.
        bool evenUpper = (c <= 0x0137) || (c >= 0x014A && c <= 0x0177);
        if (evenUpper) return (c % 2 == 1) ? c - 1 : c;
        if (c == 0x0178) return c;
        return (c % 2 == 0) ? c - 1 : c;  // 0139..0148, 0179..017E: odd upper, even lower
    }
    if (c >= 0x0430 && c <= 0x044F) return c - 0x20;
    if (c >= 0x0450 && c <= 0x045F) return c - 0x50;  // including yo
    if ((c >= 0x0460 && c <= 0x0481) || (c >= 0x048A && c <= 0x04BF) || (c >= 0x04D0 && c <= 0x052F))
        return (c % 2 == 1) ? c - 1 : c;
    // Parity flips in this stretch: the capital is odd, so 0x04C2 maps to 0x04C1. The pair 0x04C0
    // and 0x04CF is not adjacent and is handled on its own.
    if (c >= 0x04C1 && c <= 0x04CE) return (c % 2 == 0) ? c - 1 : c;
    if (c == 0x04CF) return 0x04C0;
    return c;
}

char32_t LowerCodePoint(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 0x20;
    if (c < 0x80) return c;
    if (c >= 0x00C0 && c <= 0x00DE && c != 0x00D7) return c + 0x20;
    if (c == 0x0178) return 0x00FF;
    // Kept ahead of the range below, whose parity rule would give the dotless 0x0131. This does
    // not round-trip, since the upper case of i is a plain I.
    if (c == 0x0130) return U'i';  // dotted capital I
    if (c >= 0x0100 && c <= 0x017F) {
        if (c == 0x0138 || c == 0x0149 || c == 0x017F) return c;
        bool evenUpper = (c <= 0x0137) || (c >= 0x014A && c <= 0x0177);
        if (evenUpper) return (c % 2 == 0) ? c + 1 : c;
        return (c % 2 == 1) ? c + 1 : c;  // 0139..0148, 0179..017E: odd upper, even lower
    }
    if (c >= 0x0410 && c <= 0x042F) return c + 0x20;
    if (c >= 0x0400 && c <= 0x040F) return c + 0x50;  // including yo
    if ((c >= 0x0460 && c <= 0x0481) || (c >= 0x048A && c <= 0x04BF) || (c >= 0x04D0 && c <= 0x052F))
        return (c % 2 == 0) ? c + 1 : c;
    if (c >= 0x04C1 && c <= 0x04CE) return (c % 2 == 1) ? c + 1 : c;
    if (c == 0x04C0) return 0x04CF;
    return c;
}

// Both our cultures share the same rules (no Turkish dotted i).
std::string MapCase(std::string_view text, char32_t (*map)(char32_t)) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        std::size_t len = DecodeUtf8(text, i, cp);
        if (len == 0) {
            // Copies a single bad byte and tries again at the next one, so valid text after it is
            // still mapped.
            out += text[i];
            ++i;
            continue;
        }
        char32_t mapped = map(cp);
        if (mapped == cp)
            out.append(text.substr(i, len));
        else
            AppendUtf8(out, mapped);
        i += len;
    }
    return out;
}

}  // namespace

std::string Culture::ToUpper(std::string_view text) const { return MapCase(text, UpperCodePoint); }

std::string Culture::ToLower(std::string_view text) const { return MapCase(text, LowerCodePoint); }

}  // namespace cd
