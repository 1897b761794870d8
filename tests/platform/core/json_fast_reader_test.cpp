/*
 * Holds the fast JSON reader to the behaviour of the DOM reader by giving both the same texts and
 * comparing what they leave behind. One record type covers the supported field kinds: numbers of
 * several widths, an enum, strings, lists, optionals and a nested record. Each text is read into
 * two fresh records, which are written back to JSON and compared, so most tests state no expected
 * values. Direct checks follow where agreement alone would not be enough: refusal, the edges of
 * integer ranges, and very deep nesting.
 */
#include "platform/core/json_fast_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/core/json_writer.h"

namespace cd::test {
namespace {

enum class Shade { Light = 1, Dark = 2 };

struct Inner {
    int a = 1;
    std::string s = "s";
    // Not reflected, so it never shows in the written JSON and has to be compared on its own.
    int hooks = 0;
    template <class V>
    void Reflect(V& v) {
        v("a", a);
        v("s", s);
    }
    void OnAfterDeserialize() { ++hooks; }
};

// Several defaults are not zero, so a field left alone can be told from one that was read as zero.
// For example, byte stays 7 when 256 is refused.
struct Record {
    bool flag = false;
    int i = 100;
    unsigned char byte = 7;
    std::int64_t wide = 0;
    float f = 0.5f;
    double d = 0;
    Shade shade = Shade::Light;
    std::string text = "x";
    std::vector<int> ints;
    std::vector<bool> flags;
    std::vector<Inner> inners;
    std::optional<std::vector<int>> maybe;
    std::optional<int> opt = 3;
    std::vector<std::optional<int>> slots;  // as a stored dictionary's lists
    std::vector<std::optional<Inner>> records;
    Inner inner;
    template <class V>
    void Reflect(V& v) {
        v("flag", flag);
        v("i", i);
        v("byte", byte);
        v("wide", wide);
        v("f", f);
        v("d", d);
        v("shade", shade);
        v("text", text);
        v("ints", ints);
        v("flags", flags);
        v("inners", inners);
        v("maybe", maybe);
        v("opt", opt);
        v("slots", slots);
        v("records", records);
        v("inner", inner);
    }
};

// The reader of record: the DOM one. The fast one must agree on every text, accepted or not.
struct Outcome {
    bool ok;
    std::string written;
    int innerHooks;
};

// Reads the text into a fresh record and reduces the result to something comparable. The hook
// count is that of the single inner record, not of those in the lists.
template <class Read>
Outcome Run(const std::string& text, Read read) {
    Record r;
    try {
        read(text, r);
    } catch (const std::exception&) {
        // Failures all look alike here, so neither the exception's type and message nor a
        // half-filled record takes part in the comparison.
        return {false, "", 0};
    }
    return {true, ToJson(r), r.inner.hooks};
}

// Both readers must accept or both refuse. If they accept, the reflected fields must match when
// written out, and the inner hook must have run equally often.
void ExpectSame(const std::string& text) {
    Outcome dom = Run(text, [](const std::string& t, Record& r) { FromJson(t, r); });
    Outcome fast = Run(text, [](const std::string& t, Record& r) { FromJsonFast(t, r); });
    EXPECT_EQ(fast.ok, dom.ok) << text;
    EXPECT_EQ(fast.written, dom.written) << text;
    EXPECT_EQ(fast.innerHooks, dom.innerHooks) << text;
}

TEST(JsonFastReader, FillsRecordsAsTheLenientReaderDoes) {
    const char* texts[] = {
        R"({})",
        R"({"flag":true,"i":-5,"byte":255,"wide":-9223372036854775808,"f":1.25,"d":-2e-3,"shade":2,"text":"hi"})",
        R"({"ints":[1,2,3],"flags":[true,false,true],"inners":[{"a":5},{"s":"t"}],"maybe":[4],"opt":null})",
        R"({"inner":{"a":9,"zzz":[{}]},"text":"\u00e9\n\"\\\/\b\f\r\t\ud83d\ude00 \u0000"})",
        // Wrong types and ranges leave fields as they were.
        R"({"flag":1,"i":"7","byte":256,"wide":9223372036854775808,"f":"x","shade":"Dark","text":5})",
        R"({"i":2147483648,"byte":-1,"opt":"x","maybe":5,"inner":[],"inners":{}})",
        R"({"ints":[1,"2"],"flags":[true,0],"inners":[{},5],"maybe":[1.5]})",
        // Elements that do not read, and the ones that do around them.
        R"({"slots":[1,null,"x",2.5,4294967296,[],5],"records":[{"a":2},null,7,{"a":"x","s":"t"}]})",
        R"({"flags":[null,true,{},false,"true"],"ints":[[],{"a":1},-1]})",
        // Integral floats are integers; other floats are not.
        R"({"i":1e3,"byte":2.0,"wide":-0.0,"opt":4.5,"ints":[1E1,2e-0]})",
        R"({"i":123456789012345678901234567890,"d":123456789012345678901234567890})",
        R"({"d":1e-400,"f":1e300})",
        // Unknown keys of every shape.
        R"({"u1":{"a":[1,{"b":null}],"c":"\"}"},"u2":[[[]],{}],"u3":-0.5e+7,"i":4})",
        // Repeated keys: the last one counts.
        R"({"i":1,"i":2})",
        R"({"inner":{"a":5},"inner":{"s":"t"}})",
        R"({"i":1,"i":"x"})",
        R"({"inner":{"a":1,"a":2}})",
        // White space and a byte-order mark.
        " \t\r\n{ \"i\" : 8 , \"ints\" : [ 1 , 2 ] } \n",
        "\xEF\xBB\xBF{\"i\":8}",
        "{\"text\":\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"}",
    };
    // Expected values are not spelled out: the DOM reader's result is the expectation for each
    // text.
    for (const char* t : texts) ExpectSame(t);
}

TEST(JsonFastReader, RefusesWhatTheDomRefuses) {
    const char* texts[] = {
        "",
        " ",
        "{",
        "}",
        "{\"i\":}",
        "{\"i\":1,}",
        "{,}",
        "{\"i\" 1}",
        "{i:1}",
        "{'i':1}",
        "{\"i\":1}}",
        "{\"i\":1} x",
        "{\"i\":01}",
        "{\"i\":-}",
        "{\"i\":1.}",
        "{\"i\":.5}",
        "{\"i\":1e}",
        "{\"i\":+1}",
        "{\"i\":1e400}",
        "{\"i\":tru}",
        "{\"i\":nul}",
        "{\"i\":True}",
        "{\"ints\":[1,]}",
        "{\"ints\":[1 2]}",
        "{\"ints\":[}",
        "{\"text\":\"a\nb\"}",
        "{\"text\":\"\\x\"}",
        "{\"text\":\"\\u12\"}",
        "{\"text\":\"\\ud800\"}",
        "{\"text\":\"\\udc00\"}",
        "{\"text\":\"\\ud800\\u0041\"}",
        "{\"text\":\"abc}",
        "{\"x\":[[[]]}",
        "{\"x\":{\"a\":1,}}",
        "{\"x\":[1,{\"a\"}]}",
        "\xEF\xBB{}",
        "\xEF{}",
        "[]",
        "5",
        "\"text\"",
        "null",
        "{\"text\":\"\xC0\xAF\"}",
        "{\"text\":\"\xED\xA0\x80\"}",
        "{\"text\":\"\xF4\x90\x80\x80\"}",
        "{\"text\":\"\xE2\x82\"}",
        "{\"text\":\"\xFF\"}",
        "{\"t\xC3\":1}",
        "{\"i\":1/*c*/}",
    };
    for (const char* t : texts) {
        ExpectSame(t);
        Record r;
        // ExpectSame would also pass if both readers accepted the text, so the refusal is checked
        // separately.
        EXPECT_THROW(FromJsonFast(t, r), std::exception) << t;
    }
    // A NUL byte ends the text for the DOM parser, after a value as in the middle of one.
    ExpectSame(std::string("{\"i\":1}\0 x", 10));
    // The explicit length keeps the NUL in the string, where a plain literal would be cut at it.
    // Seven characters come before the NUL, and the count of 10 also takes in the brace and the
    // literal's own terminator.
    ExpectSame(std::string("{\"i\":1,\0}", 10));
    ExpectSame(std::string("{\"text\":\"a\0\"}", 14));
}

TEST(JsonFastReader, FloatsAtTheEdgeOf64BitIntegersAreOutOfRange) {
    Record r;
    // 9223372036854775808 is 2^63, one more than INT64_MAX, and a double holds it exactly.
    // INT64_MAX itself rounds up to the same double, so a "not greater than the maximum" test done
    // in doubles would let this value through. Both fields must keep their defaults, 0 and 7.
    FromJsonFast(R"({"wide":9223372036854775808.0,"byte":256.0})", r);
    EXPECT_EQ(r.wide, 0);
    EXPECT_EQ(r.byte, 7);
    // The lower bound is different: -2^63 is exactly INT64_MIN and fits, just as 255 is the
    // largest value that fits the byte.
    FromJsonFast(R"({"wide":-9223372036854775808.0,"byte":255.0})", r);
    EXPECT_EQ(r.wide, INT64_MIN);
    EXPECT_EQ(r.byte, 255);
}

TEST(JsonFastReader, SkipsDeepUnknownValuesWithoutRecursion) {
    // With 200000 open brackets, a skipper that called itself once per level could run out of
    // stack.
    std::string deep = R"({"x":)" + std::string(200000, '[') + std::string(200000, ']') + R"(,"i":3})";
    Record r;
    FromJsonFast(deep, r);
    // The key after the deep value is read correctly, so skipping stopped at the right closing
    // bracket.
    EXPECT_EQ(r.i, 3);
    // The same depth without closing brackets: the end of the text must surface as a JsonError, a
    // narrower check than the std::exception accepted above.
    std::string unclosed = R"({"x":)" + std::string(200000, '[');
    EXPECT_THROW(FromJsonFast(unclosed, r), JsonError);
}

}  // namespace
}  // namespace cd::test
