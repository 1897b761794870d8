/*
 * Checks a dictionary that is stored in JSON as two parallel lists, keys and values, and used as a
 * mapping in insertion order. Reading pairs the lists by position to build the mapping, and
 * writing brings the lists back in line with it. In between, the public lists can lag behind the
 * mapping. A key may be present without a value, which TryGetValue tells apart from a missing key.
 */
#include "utils/serializable_dictionary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "platform/core/json_reader.h"
#include "platform/core/json_writer.h"

namespace {

using ::testing::ElementsAre;
using ::testing::Pair;
using Dict = Utils::SerializableDictionary<int, std::string>;

// Lets the ToString test show that the derived class's name is printed.
class NamedDict : public Utils::SerializableDictionary<int, std::string> {};

// Flattens the mapping in iteration order so that cases compare with ==. The text "<absent>" keeps
// a key without a value distinct from one holding an empty string.
std::vector<std::pair<int, std::string>> Entries(const Dict& d) {
    std::vector<std::pair<int, std::string>> out;
    for (auto& e : d) out.emplace_back(e.key, e.value ? *e.value : "<absent>");
    return out;
}

Dict Read(const std::string& json) {
    Dict d;
    cd::FromJson(json, d);
    return d;
}

TEST(SerializableDictionary, ReadingRebuildsTheMappingFromTheTwoLists) {
    struct Case {
        const char* json;
        std::vector<std::pair<int, std::string>> entries;
    };
    // A list that is missing, null or not an array empties the whole mapping, unlike one that is
    // merely short: keys [1,2] with no values list give nothing, while keys [1,2,3] with two
    // values still keep key 3.
    const Case cases[] = {
        // A repeated key keeps its later value, at the place where it first occurred.
        {R"({"keys":[1,2,1],"values":["a","b","c"]})", {{1, "c"}, {2, "b"}}},
        // More keys than values: the rest have no value.
        {R"({"keys":[1,2,3],"values":["a","b"]})", {{1, "a"}, {2, "b"}, {3, "<absent>"}}},
        {R"({"keys":[1],"values":["a","b"]})", {{1, "a"}}},
        {R"({"keys":[1,2]})", {}},
        {R"({"values":["a"]})", {}},
        {R"({"keys":null,"values":["a"]})", {}},
        {R"({})", {}},
        // One element that does not read costs its own pair only: a key that does not read drops
        // its position, a value that does not read leaves its key without one.
        {R"({"keys":[1,"x",3],"values":["a","b","c"]})", {{1, "a"}, {3, "c"}}},
        {R"({"keys":[null,2],"values":["a","b"]})", {{2, "b"}}},
        {R"({"keys":[1,2,3],"values":[null,5,"c"]})", {{1, "<absent>"}, {2, "<absent>"}, {3, "c"}}},
        {R"({"keys":[1,2],"values":"ab"})", {}},
    };
    for (auto& c : cases) {
        Dict d = Read(c.json);
        EXPECT_EQ(Entries(d), c.entries) << c.json;
        EXPECT_EQ(d.Count(), static_cast<int>(c.entries.size())) << c.json;
    }
}

TEST(SerializableDictionary, AKeyWithoutAValueIsPresentButHasNone) {
    Dict d = Read(R"({"keys":[1,2,3],"values":["a","b"]})");
    EXPECT_TRUE(d.ContainsKey(3));
    // Starts as a non-null junk pointer, so the null check below passes only if TryGetValue really
    // writes to it.
    const std::string* value = reinterpret_cast<const std::string*>(1);
    EXPECT_TRUE(std::as_const(d).TryGetValue(3, value));
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(d.Find(3), nullptr);
    // Indexing throws although the key is present, with the same exception as for an unknown key.
    EXPECT_THROW(d[3], std::out_of_range);
    // Written back, the absent value becomes a new value so the lists line up again.
    EXPECT_EQ(cd::ToJson(d), R"({"keys":[1,2,3],"values":["a","b",""]})");
}

TEST(SerializableDictionary, WritingFollowsInsertionOrderAndReplacingKeepsThePlace) {
    Dict d;
    d.Add(3, "c");
    d.Add(1, "a");
    d.Set(2, "b");
    // Key 3 already sits first, so this changes its value there and the order stays 3, 1, 2.
    d.Set(3, "C");
    EXPECT_EQ(cd::ToJson(d), R"({"keys":[3,1,2],"values":["C","a","b"]})");
    Dict back = Read(cd::ToJson(d));
    EXPECT_THAT(back.Keys(), ElementsAre(3, 1, 2));
    EXPECT_EQ(back[3], "C");
}

TEST(SerializableDictionary, DictionaryOperations) {
    Dict d(std::map<int, std::string>{{1, "a"}, {2, "b"}});
    // Building from a map fills both lists at once, without a write.
    ASSERT_TRUE(d.keys && d.values);
    EXPECT_THAT(*d.keys, ElementsAre(1, 2));
    EXPECT_THAT(*d.values, ElementsAre("a", "b"));

    EXPECT_THROW(d.Add(1, "x"), std::invalid_argument);
    EXPECT_THROW(d[9], std::out_of_range);
    EXPECT_TRUE(d.Contains({1, std::string("other")})) << "only the key is compared";
    EXPECT_FALSE(d.IsReadOnly());

    // TryGetValue points this at the stored value itself, so the assignment through it changes the
    // dictionary.
    std::string* value = nullptr;
    EXPECT_TRUE(d.TryGetValue(2, value));
    ASSERT_NE(value, nullptr);
    *value = "B";
    EXPECT_EQ(d[2], "B");
    EXPECT_FALSE(d.TryGetValue(7, value));

    std::vector<Dict::Pair> array(4);
    d.CopyTo(array, 1);
    EXPECT_EQ(array[1], Dict::Pair(1, "a"));
    EXPECT_EQ(array[2], Dict::Pair(2, "B"));
    // From index 3 only one of the four slots is left for two entries.
    EXPECT_THROW(d.CopyTo(array, 3), std::out_of_range);

    // Removal by pair also looks at the key alone; the stored "a" differs from the empty value
    // given here.
    EXPECT_TRUE(d.Remove({1, std::nullopt}));
    EXPECT_FALSE(d.Remove(1));
    d.Add(1, "again");
    // A removed key loses its place, so adding 1 again puts it after 2.
    EXPECT_THAT(d.Keys(), ElementsAre(2, 1));

    d.Clear();
    EXPECT_EQ(d.Count(), 0);
    EXPECT_THAT(*d.keys, ElementsAre(1, 2)) << "the lists wait for the next write";
}

TEST(SerializableDictionary, ValuesStayInPlaceWhileOthersAreAdded) {
    Dict d;
    d.Add(0, "first");
    // Growth must not move stored values: a plain vector would reallocate during the 999 additions
    // and leave this pointer dangling.
    std::string* first = &d[0];
    for (int i = 1; i < 1000; ++i) d.Add(i, "x");
    EXPECT_EQ(first, &d[0]);
    EXPECT_EQ(*first, "first");
}

TEST(SerializableDictionary, CopiesAreDeep) {
    Dict a{{1, "a"}};
    Dict b = a;
    b[1] = "changed";
    EXPECT_EQ(a[1], "a");
}

TEST(SerializableDictionary, ToStringShowsTheMappingThenTheLists) {
    NamedDict d;
    cd::FromJson(R"({"keys":[1,2,3],"values":["a","b"]})", d);
    // The KV part stops at the shorter list. With three keys and two values it ends in a line
    // break; with one key and two values, checked below, it does not.
    EXPECT_EQ(d.ToString(), "(NamedDict)Dict=[1:a]\n[2:b]\n[3:]KV=[1:a]\n[2:b]\n");
    cd::FromJson(R"({"keys":[1],"values":["a","b"]})", d);
    EXPECT_EQ(d.ToString(), "(NamedDict)Dict=[1:a]KV=[1:a]");
    EXPECT_EQ(Dict().ToString(), "(SerializableDictionary)Dict=KV=");
}

}  // namespace
