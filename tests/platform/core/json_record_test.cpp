/*
 * Writes and reads small structs as JSON through ToJson and FromJson. Each struct lists its fields
 * in one templated Reflect, which serves both directions, so a field left out there is neither
 * written nor read. Output is compared as exact text; input is judged by field values, hook counts
 * and JsonError. Non-zero defaults let a test tell a field that was left alone from one set to
 * zero. The last test loads a reflected struct by resource name, where an asynchronous request
 * needs an engine step to finish.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "platform/core/json_reader.h"
#include "platform/core/json_writer.h"
#include "platform/core/resources.h"

namespace cd::test {
namespace {

enum class Kind { A = 0, B = 1 };

struct Inner {
    int x = 1;
    std::vector<bool> flags;
    template <class V>
    void Reflect(V& v) {
        v("x", x);
        v("flags", flags);
    }
};

struct Record {
    int id = 7;
    bool on = false;
    float speed = 1.5f;
    std::string name = "none";
    Kind kind = Kind::A;
    std::vector<int> list;
    Inner inner;
    // Not listed in Reflect, so it stays out of the text. Writing adds 10 and reading adds 1, so
    // the total tells which hooks ran.
    int hooks = 0;
    template <class V>
    void Reflect(V& v) {
        v("id", id);
        v("on", on);
        v("speed", speed);
        v("name", name);
        v("kind", kind);
        v("list", list);
        v("inner", inner);
    }
    void OnBeforeSerialize() { hooks += 10; }
    void OnAfterDeserialize() { hooks += 1; }
};

TEST(JsonRecord, WritesCompactlyInDeclarationOrder) {
    Record r;
    // The quote, backslash and newline get short escapes, the control byte 1 becomes a four-digit
    // escape, and the two-byte UTF-8 letters pass through unchanged.
    r.name = "quote\" back\\ nl\n \x01 \xD0\x9C\xD0\xB8\xD1\x80";
    r.list = {1, -2, 2147483647};
    r.inner.flags = {true, false};
    EXPECT_EQ(ToJson(r),
              "{\"id\":7,\"on\":false,\"speed\":1.5,\"name\":\"quote\\\" back\\\\ nl\\n \\u0001 \xD0\x9C\xD0\xB8\xD1\x80\","
              "\"kind\":0,\"list\":[1,-2,2147483647],\"inner\":{\"x\":1,\"flags\":[true,false]}}");
    EXPECT_EQ(r.hooks, 10) << "the before-write hook ran";
}

// Flag lists are written eight at a time: every length around a group boundary, every pattern
// of a group.
TEST(JsonRecord, FlagListsOfAnyLengthAndPattern) {
    for (size_t n : {0, 1, 7, 8, 9, 15, 16, 17, 256 * 8 + 3}) {
        Inner in;
        // Group g of eight flags holds the bits of g, lowest first: for i = 42, group 5 shifted
        // right by 2 gives 1, so the flag is true. The longest length, 2051, goes through all 256
        // patterns and ends in a partial group of three.
        for (size_t i = 0; i < n; ++i) in.flags.push_back((i / 8 % 256 >> i % 8) & 1);
        std::string expected = "{\"x\":1,\"flags\":[";
        for (size_t i = 0; i < n; ++i) expected += std::string(i ? "," : "") + (in.flags[i] ? "true" : "false");
        expected += "]}";
        EXPECT_EQ(ToJson(in), expected) << n;
    }
}

TEST(JsonRecord, InvalidUtf8IsReplacedSoTheTextAlwaysParses) {
    Record r;
    // Neither byte can occur in valid UTF-8, and each one becomes its own replacement character,
    // so two bad bytes read back as two.
    r.name = "bad \xFF\xC0 end";
    std::string text = ToJson(r);
    Record back;
    ASSERT_NO_THROW(FromJson(text, back));
    EXPECT_EQ(back.name, "bad \xEF\xBF\xBD\xEF\xBF\xBD end");
}

TEST(JsonRecord, LenientReaderIgnoresUnknownKeysKeepsDefaultsAndSkipsWrongTypes) {
    Record r;
    // The mismatches do not end the read: id and on are still taken. 5000000000 is above
    // 2147483647, the largest value x can hold.
    FromJson(R"({"id":3,"unknown":{"deep":[1]},"speed":"fast","list":[1,"x"],"inner":{"x":5000000000},"on":true})", r);
    EXPECT_EQ(r.id, 3);
    EXPECT_TRUE(r.on);
    EXPECT_EQ(r.speed, 1.5f) << "a text where a number belongs leaves the default";
    EXPECT_EQ(r.list, (std::vector<int>{1, 0})) << "a wrong element becomes a new one; the others stay";
    EXPECT_EQ(r.inner.x, 1) << "out of 32-bit range leaves the default";
    EXPECT_EQ(r.name, "none");
    EXPECT_EQ(r.hooks, 1) << "the after-read hook ran";
}

struct Wide {
    int64_t big = 5;
    uint32_t small = 6;
    int32_t whole = 7;
    template <class V>
    void Reflect(V& v) {
        v("big", big);
        v("small", small);
        v("whole", whole);
    }
};

TEST(JsonRecord, NumbersAtTheEdgesOfTheirTypeAreTakenOrLeftButNeverOverflow) {
    struct Case {
        const char* text;
        int64_t big;
        uint32_t small;
        int32_t whole;
    };
    // An expected 5, 6 or 7 means the number was refused, since those are the defaults of Wide.
    // The rows hold the exact limits, one past each upper limit, the lowest 64-bit value written
    // with a fraction part beside 3.0, and last a true fraction, a huge number and one below the
    // 32-bit minimum.
    for (const Case& c : {
             Case{R"({"big":9223372036854775807,"small":4294967295,"whole":-2147483648})", INT64_MAX, 4294967295u,
                  INT32_MIN},
             Case{R"({"big":9223372036854775808.0,"small":4294967296.0,"whole":2147483648.0})", 5, 6, 7},
             Case{R"({"big":-9223372036854775808.0,"small":-1,"whole":3.0})", INT64_MIN, 6, 3},
             Case{R"({"big":1.5,"small":1e300,"whole":-2147483649})", 5, 6, 7},
         }) {
        Wide w;
        FromJson(c.text, w);
        EXPECT_EQ(w.big, c.big) << c.text;
        EXPECT_EQ(w.small, c.small) << c.text;
        EXPECT_EQ(w.whole, c.whole) << c.text;
    }
}

TEST(JsonRecord, BrokenTextAndNonObjectsAreErrors) {
    Record r;
    EXPECT_THROW(FromJson("{\"id\":", r), JsonError);
    EXPECT_THROW(FromJson("", r), JsonError);
    EXPECT_THROW(FromJson("[1,2]", r), JsonError);
    // Strict reading turns the unknown key, which the lenient reader skips, into an error.
    EXPECT_THROW(FromJson(R"({"id":1,"extra":2})", r, /*strict=*/true), JsonError);
    try {
        FromJson(R"({"inner":{"x":"one"}})", r, true);
        FAIL();
    } catch (const JsonError& e) {
        // The message gives the path through the nested object, not just the key.
        EXPECT_THAT(e.what(), ::testing::HasSubstr("inner.x: expected an integer in range"));
    }
}

TEST(JsonRecord, RoundTripKeepsEveryField) {
    Record r;
    r.id = -42;
    r.on = true;
    r.speed = 0.1f;
    r.name = "тест \t";
    r.kind = Kind::B;
    r.list = {5, 6};
    r.inner = {9, {false, true, true}};
    Record back;
    FromJson(ToJson(r), back);
    // Comparing texts covers each reflected field at once. By now hooks differs, 20 in r against
    // 11 in back, but it is not part of the text.
    EXPECT_EQ(ToJson(back), ToJson(r));
    EXPECT_EQ(back.speed, 0.1f);
}

struct SpeedTable {
    static constexpr const char* kKind = "SpeedTable";
    std::string name;
    std::vector<int> values;
    template <class V>
    void Reflect(V& v) {
        v("name", name);
        v("values", values);
    }
};

TEST(Resources, LoadByNameAllOfAKindInNameOrderAndAsync) {
    Log::SetConsoleEnabled(false);
    Engine engine(FixtureOptions());
    auto slow = Resources::Load<SpeedTable>("configs/speed");
    ASSERT_TRUE(slow);
    EXPECT_EQ(slow->values, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Resources::Load<SpeedTable>("configs/speed"), slow) << "loaded once and shared";
    EXPECT_EQ(Resources::Load<SpeedTable>("configs/other"), nullptr) << "another kind";
    EXPECT_EQ(Resources::Load<SpeedTable>("configs/missing"), nullptr);
    auto all = Resources::LoadAll<SpeedTable>();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->name, "fast");
    EXPECT_EQ(all[1]->name, "slow");
    auto req = Resources::LoadAsync<SpeedTable>("configs/speed");
    // Even an asset that is already loaded is not handed over before the next step.
    EXPECT_FALSE(req->isDone());
    engine.Step();
    EXPECT_TRUE(req->isDone());
    EXPECT_EQ(req->asset, slow);
    Log::SetConsoleEnabled(true);
}

}  // namespace
}  // namespace cd::test
