#include "platform/device/culture.h"

#include <gtest/gtest.h>
#include <locale.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "platform/core/app_static.h"
#include "platform/device/scoped_env.h"

namespace cd {
namespace {

const std::string NB = "\xC2\xA0";  // no-break space

#if defined(__SANITIZE_ADDRESS__)
using NoLeakCheck = __lsan::ScopedDisabler;
#else
struct NoLeakCheck {};
#endif

class CultureTest : public ::testing::Test {
protected:
    void SetUp() override { AppStatics::ResetAll(); }
    const Culture& en = Culture::EnglishUnitedStates();
    const Culture& ru = Culture::Russian();
};

struct FormatCase {
    double value;
    const char* format;
    std::string english;
    std::string russian;
};

TEST_F(CultureTest, FormatsNumbersInBothCultures) {
    const FormatCase cases[] = {
        // grouping, no decimals
        {1234, "N0", "1,234", "1" + NB + "234"},
        {1234567.891, "N0", "1,234,568", "1" + NB + "234" + NB + "568"},
        {999, "N0", "999", "999"},
        {0, "N0", "0", "0"},
        {1e20, "N0", "100,000,000,000,000,000,000",
         "100" + NB + "000" + NB + "000" + NB + "000" + NB + "000" + NB + "000" + NB + "000"},
        // two decimals
        {1234.5, "N2", "1,234.50", "1" + NB + "234,50"},
        {999.995, "N2", "1,000.00", "1" + NB + "000,00"},  // exactly 999.99500000000000455: carries into a group
        // percent
        {0.4567, "P1", "45.7%", "45,7" + NB + "%"},
        {12.345, "P1", "1,234.5%", "1" + NB + "234,5" + NB + "%"},
        {0, "P1", "0.0%", "0,0" + NB + "%"},
        {-0.25, "P1", "-25.0%", "-25,0" + NB + "%"},
        // zero patterns of the race times
        {1, "00", "01", "01"},
        {123, "00", "123", "123"},
        {15.5, "00.00", "15.50", "15,50"},
        {5.25, "00.00", "05.25", "05,25"},
        {-3, "00", "-03", "-03"},
        {7.125, "0.0", "7.1", "7,1"},
        // negatives keep the sign; what rounds to zero shows none
        {-1234.4, "N0", "-1,234", "-1" + NB + "234"},
        {-0.004, "N2", "0.00", "0,00"},
        {-0.4, "00", "00", "00"},
        {-0.0, "N0", "0", "0"},
        // midpoints round away from zero, judged on the exact value
        {0.125, "N2", "0.13", "0,13"},
        {2.5, "N0", "3", "3"},
        {-2.5, "N0", "-3", "-3"},
        {0.5, "00", "01", "01"},
        {1.005, "N2", "1.00", "1,00"},             // exactly 1.00499999999999989...
        {0.0005, "P1", "0.1%", "0,1" + NB + "%"},  // 0.05% exactly enough above the midpoint
        {1234.5, "F1", "1234.5", "1234,5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(en.Format(c.value, c.format), c.english) << c.value << " " << c.format;
        EXPECT_EQ(ru.Format(c.value, c.format), c.russian) << c.value << " " << c.format;
    }
}

TEST_F(CultureTest, RaceTimeOfSeventyFiveAndAHalfSeconds) {
    // Minutes from the truncated value, seconds as the floating remainder.
    float total = 75.5f;
    int minutes = static_cast<int>(total) / 60;
    float seconds = std::fmod(total, 60.0f);
    EXPECT_EQ(en.Format(minutes, "00") + ":" + en.Format(seconds, "00.00"), "01:15.50");
    EXPECT_EQ(ru.Format(minutes, "00") + ":" + ru.Format(seconds, "00.00"), "01:15,50");
    // The remainder of 59.999 rounds up under the format.
    EXPECT_EQ(en.Format(std::fmod(59.999f, 60.0f), "00.00"), "60.00");
}

TEST_F(CultureTest, IntegersAreExactAtTheirLimits) {
    EXPECT_EQ(en.Format(std::numeric_limits<std::int64_t>::min(), "N0"), "-9,223,372,036,854,775,808");
    EXPECT_EQ(en.Format(std::numeric_limits<std::uint64_t>::max(), "N0"), "18,446,744,073,709,551,615");
    EXPECT_EQ(ru.Format(1234, "N2"), "1" + NB + "234,00");
    EXPECT_EQ(en.Format(1, "P0"), "100%");
    EXPECT_EQ(en.Format(-7, "00"), "-07");
    EXPECT_EQ(en.Format(-42, "G"), "-42");
}

TEST_F(CultureTest, GeneralFormatIsTheShortestTextOfTheValue) {
    EXPECT_EQ(en.Format(30.0f, "G"), "30");
    EXPECT_EQ(en.Format(0.1f, ""), "0.1");  // of the float, not of its double widening
    EXPECT_EQ(ru.Format(31.5, "G"), "31,5");
    EXPECT_EQ(en.Format(-0.0, "G"), "0");
    EXPECT_EQ(en.Format(std::numeric_limits<double>::quiet_NaN(), "N2"), "NaN");
    EXPECT_EQ(en.Format(-std::numeric_limits<double>::infinity(), "N0"), "-Infinity");
}

TEST_F(CultureTest, IndependentOfTheCLibrarysLocale) {
    // A front-end may switch the C library's locale; our texts must not pick up its decimal comma.
    locale_t comma;
    {
        // glibc keeps loaded locale data for good, which the leak checker would report.
        NoLeakCheck quiet;
        // The test build makes the locale in a folder of its own, not in the system.
        test::ScopedEnv locales{{"LOCPATH", CITYDRIVE_TEST_LOCALES}};
        comma = newlocale(LC_NUMERIC_MASK, "ru_RU.UTF-8", nullptr);
    }
    ASSERT_NE(comma, nullptr) << "no ru_RU.UTF-8 locale in " << CITYDRIVE_TEST_LOCALES;
    locale_t old = uselocale(comma);
    std::string n2 = en.Format(1234.5, "N2");
    std::string p1 = en.Format(0.4567, "P1");
    uselocale(old);
    freelocale(comma);
    EXPECT_EQ(n2, "1,234.50");
    EXPECT_EQ(p1, "45.7%");
}

TEST_F(CultureTest, UnknownFormatsThrow) {
    for (const char* format : {"X", "N123", "Nx", "0.", ".00", "#,0", "0,0", "00 ", "D2", "C"}) {
        EXPECT_THROW(en.Format(1.0, format), std::invalid_argument) << format;
        EXPECT_THROW(en.Format(1, format), std::invalid_argument) << format;
    }
}

TEST_F(CultureTest, CultureFromLocale) {
    const std::pair<const char*, const Culture*> cases[] = {
        {"ru_RU.UTF-8", &ru}, {"ru", &ru}, {"ru_UA", &ru}, {"ru-RU", &ru}, {"en_US.UTF-8", &en},
        {"de_DE", &en},       {"C", &en},  {"POSIX", &en}, {"", &en},      {"rus", &en},
    };
    for (auto& [locale, culture] : cases) EXPECT_EQ(&Culture::FromLocale(locale), culture) << locale;
}

TEST_F(CultureTest, EachRunStartsFromTheEnvironmentsLocale) {
    {
        test::ScopedEnv env{{"LC_ALL", ""}, {"LC_NUMERIC", "ru_RU.UTF-8"}, {"LANG", "en_US.UTF-8"}};
        AppStatics::ResetAll();
        EXPECT_EQ(&Culture::Current(), &ru);  // an empty LC_ALL does not count
    }
    {
        test::ScopedEnv env{{"LC_ALL", "en_US.UTF-8"}, {"LC_NUMERIC", "ru_RU.UTF-8"}, {"LANG", "ru_RU.UTF-8"}};
        AppStatics::ResetAll();
        EXPECT_EQ(&Culture::Current(), &en);
        Culture::SetCurrent(ru);
        EXPECT_EQ(Culture::Current().Format(1234, "N0"), "1" + NB + "234");
        AppStatics::ResetAll();
        EXPECT_EQ(&Culture::Current(), &en);
    }
    {
        test::ScopedEnv env{{"LC_ALL", std::nullopt}, {"LC_NUMERIC", std::nullopt}, {"LANG", "ru_RU.UTF-8"}};
        AppStatics::ResetAll();
        EXPECT_EQ(&Culture::Current(), &ru);
    }
}

TEST_F(CultureTest, UpperCase) {
    const std::pair<std::string, std::string> cases[] = {
        {"garage 12!", "GARAGE 12!"},
        {"привет, ёжик", "ПРИВЕТ, ЁЖИК"},
        {"ґанок їжак є", "ҐАНОК ЇЖАК Є"},
        {"àéîõü ÿ æøå þ", "ÀÉÎÕÜ Ÿ ÆØÅ Þ"},
        {"straße ÷ µ", "STRAßE ÷ Μ"},  // no one-letter capital of ß; ÷ is no letter
        {"łódź œuvre žula", "ŁÓDŹ ŒUVRE ŽULA"},
        {"ПРИВЕТ ÀÉ", "ПРИВЕТ ÀÉ"},
        {"\xFF"
         "ab\xC3",
         "\xFF"
         "AB\xC3"},                          // broken bytes pass through
        {"\xED\xA0\x80x", "\xED\xA0\x80X"},  // an encoded surrogate is no letter either
        {"", ""},
    };
    for (auto& [text, upper] : cases) {
        EXPECT_EQ(en.ToUpper(text), upper) << text;
        EXPECT_EQ(ru.ToUpper(text), upper) << text;
    }
}

TEST_F(CultureTest, LowerCaseUndoesUpperCaseForEveryLetterWithACapital) {
    const std::pair<std::string, std::string> cases[] = {
        {"GARAGE 12!", "garage 12!"},
        {"ДВИГАТЕЛЬ, ЁЖИК", "двигатель, ёжик"},
        {"ҐАНОК ЇЖАК Є Ӏ", "ґанок їжак є ӏ"},
        {"ÀÉÎÕÜ Ÿ ÆØÅ Þ ×", "àéîõü ÿ æøå þ ×"},  // × is no letter
        {"ŁÓDŹ ŒUVRE ŽULA İ", "łódź œuvre žula i"},
        {"\xFF"
         "AB\xC3",
         "\xFF"
         "ab\xC3"},
        {"", ""},
    };
    for (auto& [text, lower] : cases) {
        EXPECT_EQ(en.ToLower(text), lower) << text;
        EXPECT_EQ(ru.ToLower(text), lower) << text;
        if (text.find("\xC4\xB0") == std::string::npos) {
            EXPECT_EQ(en.ToUpper(lower), en.ToUpper(text)) << text;
        }
    }
}

}  // namespace
}  // namespace cd
