#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

namespace cd {

// How numbers and texts are written for the player: separators, percent pattern, upper-casing.
// The current culture comes from the environment's locale at the start of each run.
class Culture {
public:
    static const Culture& EnglishUnitedStates();
    static const Culture& Russian();

    // "ru", "ru_RU.UTF-8", ... -> Russian; anything else -> English (United States).
    static const Culture& FromLocale(std::string_view locale);
    // LC_ALL, then LC_NUMERIC, then LANG (the first one set and non-empty).
    static const Culture& FromEnvironment();

    static const Culture& Current();
    static void SetCurrent(const Culture& culture);

    std::string_view Name() const { return name_; }
    std::string_view DecimalSeparator() const { return decimal_; }
    std::string_view GroupSeparator() const { return group_; }

    // Formats: "N<d>" grouped with d decimals, "F<d>" ungrouped, "P<d>" percent (value x 100),
    // "G" or "" shortest text that reads back the same value, and zero patterns such as "00" or
    // "00.00" (integer part padded to the count of zeros before the point). Rounds half away
    // from zero on the value's exact decimal expansion. Throws std::invalid_argument for any
    // other format: a wrong format string is a programming error.
    std::string Format(double value, std::string_view format) const;
    std::string Format(float value, std::string_view format) const;
    template <std::integral T>
    requires(!std::same_as<T, bool>) std::string Format(T value, std::string_view format)
    const {
        if constexpr (std::signed_integral<T>)
            return FormatInteger(value < 0, Magnitude(static_cast<std::int64_t>(value)), format);
        else
            return FormatInteger(false, static_cast<std::uint64_t>(value), format);
    }

    // Upper case of a UTF-8 text: ASCII, Latin-1 and Cyrillic letters. Bytes that are not valid
    // UTF-8 pass through unchanged.
    std::string ToUpper(std::string_view text) const;
    // Lower case, by the same rules.
    std::string ToLower(std::string_view text) const;

    Culture(const Culture&) = delete;
    Culture& operator=(const Culture&) = delete;

private:
    enum class PercentPattern { Adjacent, Spaced };  // "45.7%" / "45,7 %"

    Culture(std::string_view name, std::string_view decimal, std::string_view group, PercentPattern percent,
            std::string_view percentSpace)
        : name_(name), decimal_(decimal), group_(group), percent_(percent), percentSpace_(percentSpace) {}

    static std::uint64_t Magnitude(std::int64_t v) {
        return v < 0 ? static_cast<std::uint64_t>(-(v + 1)) + 1 : static_cast<std::uint64_t>(v);
    }
    std::string FormatInteger(bool negative, std::uint64_t magnitude, std::string_view format) const;

    std::string_view name_;
    std::string_view decimal_;
    std::string_view group_;
    PercentPattern percent_;
    std::string_view percentSpace_;

    friend struct CultureFormatter;
};

}  // namespace cd
