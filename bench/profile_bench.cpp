// Saving and loading a large stored profile: 20 cities with 500 collectables of each kind and 50
// cars. Our writer and fast reader against the same data written and read through nlohmann's DOM
// and through RapidJSON (when installed). The save benchmark includes the preferences flush with
// its disk syncs; its folder is CITYDRIVE_BENCH_DIR or the current folder (/tmp may be memory).
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include <fmt/format.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>

#include "game/game_data.h"
#include "game/player_profile.h"
#include "platform/core/app_static.h"
#include "platform/core/json_fast_reader.h"
#include "platform/core/json_writer.h"
#include "platform/core/log.h"
#include "platform/io/preferences.h"
#include "platform/io/preferences_store.h"

#ifdef CITYDRIVE_HAVE_RAPIDJSON
#include <rapidjson/document.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#endif

namespace {

namespace fs = std::filesystem;

constexpr int kCities = 20;
constexpr int kCollectables = 500;
constexpr int kCars = 50;

// The stored text of the large profile, with a fixed mix of collected flags and running timers.
std::string LargeProfileText() {
    // The fixed seed makes the generator give the same numbers in each run, so results from
    // different runs measure the same text.
    std::mt19937 rng(7);
    // Each call draws the next 500 numbers of the one generator, so the lists differ from each
    // other. fmt prints a bool as true or false, which is already JSON.
    auto flags = [&] {
        std::string s = "[";
        for (int i = 0; i < kCollectables; ++i) s += fmt::format("{}{}", i ? "," : "", rng() % 3 == 0);
        return s + "]";
    };
    std::string cities, cityKeys;
    for (int c = 0; c < kCities; ++c) {
        cityKeys += fmt::format("{}{}", c ? "," : "", c);
        // Doubled braces are fmt's escape for a single one. City 0 comes out available, with 0
        // rewards watched and a start time; cities 0, 3, 6 and so on up to 18 get that time, 7 of
        // the 20.
        cities += fmt::format(
            R"({}{{"id":{},"isAvailable":{},"rewardsWatched":{},"rewardsTimer":{{"startTime":{{"str":"{}"}}}},)"
            R"("mapCollected":{},"camsCollected":{},"carCollected":{},"moneyCollected":{}}})",
            c ? "," : "", c, c % 4 == 0, c % 5, c % 3 ? "" : "03/10/2024 09:30:00", flags(), flags(), flags(), flags());
    }
    std::string cars, carKeys;
    for (int c = 0; c < kCars; ++c) {
        carKeys += fmt::format("{}{}", c ? "," : "", c);
        cars += fmt::format(
            R"({}{{"id":{},"isAvailable":{},"rewardsWatched":{},"rewardsTimer":{{"startTime":{{"str":"{}"}}}},)"
            R"("engineLevel":{},"gearsLevel":{},"suspensionLevel":{},"colorId":{}}})",
            c ? "," : "", c, c % 3 == 0, c % 4, c % 7 ? "" : "03/09/2024 23:59:59", c % 5, c % 4, c % 3, c % 6);
    }
    // The keys and values lists are matched by position, which holds because one loop appends to
    // both. The four totals are plain constants near a third of 10,000, not counts of the flags
    // drawn above.
    return fmt::format(
        R"({{"money":1234567,"gold":0,"currentCarId":3,"currentCityId":2,"cityStorage":{{"internalDict":{{"keys":[{}],)"
        R"("values":[{}]}},"totalCamCollected":3300,"totalMapCollected":3400,"totalCarCollected":3200,)"
        R"("totalMoneyCollected":3350}},"carStorage":{{"internalDict":{{"keys":[{}],"values":[{}]}}}}}})",
        cityKeys, cities, carKeys, cars);
}

// Built on the first call and shared afterwards. main asks for its size before any benchmark runs,
// so building it falls into no timed loop.
const std::string& Text() {
    static const std::string text = [] {
        // Written back by our writer, so every comparison below works on the one stored layout.
        Game::PlayerProfile p;
        cd::FromJsonFast(LargeProfileText(), p);
        return cd::ToJson(p);
    }();
    return text;
}

// Handed out as a mutable reference because the writers below take their record as T& and run its
// hook before visiting the fields. The write rows share this one record, so a benchmark that
// changed it would break their comparisons with Text(); SaveLoop works on GameData's profile
// instead.
Game::PlayerProfile& Profile() {
    static Game::PlayerProfile p = [] {
        Game::PlayerProfile q;
        cd::FromJsonFast(Text(), q);
        return q;
    }();
    return p;
}

// Called after the timed loop, when the iteration count is final. Each row is credited with the
// same text size, whatever it allocates or builds, so the bytes per second can be compared between
// rows.
void Bytes(benchmark::State& state) {
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Text().size()));
}

// --- ours -------------------------------------------------------------------------------------

void BM_Ours_Serialize(benchmark::State& state) {
    // A new string each pass, so growing its memory is part of the time; the next benchmark leaves
    // that out.
    for (auto _ : state) {
        std::string s = cd::ToJson(Profile());
        benchmark::DoNotOptimize(s);
    }
    Bytes(state);
}
BENCHMARK(BM_Ours_Serialize)->Unit(benchmark::kMicrosecond);

// Into one buffer kept from run to run, as RapidJSON's best row keeps its StringBuffer.
void BM_Ours_SerializeIntoReusedBuffer(benchmark::State& state) {
    std::string s;
    for (auto _ : state) {
        // Clearing drops the text but leaves the capacity, so later passes write into memory that
        // the first pass has already grown.
        s.clear();
        cd::JsonWriter(s).WriteRecord(Profile());
        benchmark::DoNotOptimize(s.data());
    }
    // Checked on the last pass's text and outside the timing. It also shows that reusing the
    // buffer leaves nothing behind from the pass before.
    if (s != Text()) state.SkipWithError("not the stored layout");
    Bytes(state);
}
BENCHMARK(BM_Ours_SerializeIntoReusedBuffer)->Unit(benchmark::kMicrosecond);

// The record is created inside the loop, so each parse starts from default fields, and creating
// and destroying it count in the time, as in the other rows that fill records.
void BM_Ours_ParseIntoRecords(benchmark::State& state) {
    for (auto _ : state) {
        Game::PlayerProfile p;
        cd::FromJsonFast(Text(), p);
        benchmark::DoNotOptimize(p);
    }
    Bytes(state);
}
BENCHMARK(BM_Ours_ParseIntoRecords)->Unit(benchmark::kMicrosecond);

// The reader the engine had: nlohmann's DOM, then the record walk over it.
void BM_Ours_ParseIntoRecordsThroughDom(benchmark::State& state) {
    for (auto _ : state) {
        Game::PlayerProfile p;
        cd::FromJson(Text(), p);
        benchmark::DoNotOptimize(p);
    }
    Bytes(state);
}
BENCHMARK(BM_Ours_ParseIntoRecordsThroughDom)->Unit(benchmark::kMicrosecond);

using cd::bench::BenchDir;
using cd::bench::NoSyncFileOps;

// What a pick-up costs: a money change, whose listener serialises the profile, stores it and
// flushes the whole preferences store to disk.
void SaveLoop(benchmark::State& state, cd::FileOps* ops) {
    BenchDir dir{"profile-bench"};
    cd::Preferences::Use(std::make_shared<cd::PreferencesStore>(dir.path() / "prefs.json", ops));
    // The order matters: the store has to be in use and hold the text before CurrentProfile() is
    // asked for, since the profile is loaded from the store.
    cd::Preferences::SetString(Game::GameData::key, Text());
    Game::PlayerProfile& p = Game::GameData::CurrentProfile();
    for (auto _ : state) p.AddMoney(1);
    Bytes(state);
    cd::AppStatics::ResetAll();  // the next loop loads its own profile from its own store
}

// Real time, because a thread waiting for the disk uses almost no processor time and the default
// clock would hide the wait.
void BM_Ours_SaveWithFlush(benchmark::State& state) { SaveLoop(state, nullptr); }
BENCHMARK(BM_Ours_SaveWithFlush)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Ours_SaveWithFlushWithoutDiskSync(benchmark::State& state) {
    // Lives in the caller, so it outlasts the whole of SaveLoop, including the reset at its end,
    // while the store works through a pointer to it.
    NoSyncFileOps ops;
    SaveLoop(state, &ops);
}
BENCHMARK(BM_Ours_SaveWithFlushWithoutDiskSync)->Unit(benchmark::kMicrosecond)->UseRealTime();

// --- nlohmann's DOM ---------------------------------------------------------------------------

template <class T>
nlohmann::ordered_json ToDom(T& v);

// The visitor that a record's Reflect calls with each field's name and value. ordered_json keeps
// keys in the order they are added, so the output follows Reflect's order, which the text
// comparison with the stored layout depends on.
struct DomOut {
    nlohmann::ordered_json& obj;
    template <class T>
    void operator()(std::string_view key, T& v) {
        obj[std::string(key)] = ToDom(v);
    }
};

// Turns any field type into a DOM node, with the branch chosen at compile time; what matches no
// earlier branch is taken to be a record with a Reflect method. vector<bool> needs its own branch
// ahead of the general one, because its elements are proxies that cannot bind to the auto& there.
// An empty optional becomes null.
template <class T>
nlohmann::ordered_json ToDom(T& v) {
    if constexpr (std::is_same_v<T, bool> || std::is_integral_v<T> || std::is_same_v<T, std::string>) {
        return v;
    } else if constexpr (std::is_same_v<T, std::vector<bool>>) {
        auto a = nlohmann::ordered_json::array();
        for (bool b : v) a.push_back(b);
        return a;
    } else if constexpr (cd::IsVector<T>::value) {
        auto a = nlohmann::ordered_json::array();
        for (auto& e : v) a.push_back(ToDom(e));
        return a;
    } else if constexpr (cd::IsOptional<T>::value) {
        return v ? ToDom(*v) : nlohmann::ordered_json();
    } else {
        // The hook runs before the fields are visited, so whatever it changes in the record is
        // what gets written.
        cd::CallBeforeSerialize(v);
        auto o = nlohmann::ordered_json::object();
        DomOut out{o};
        v.Reflect(out);
        return o;
    }
}

void BM_Nlohmann_WriteFromRecords(benchmark::State& state) {
    // Compared once before the timing, so that the row counts only if it writes the same bytes as
    // our writer. After SkipWithError the loop below runs no pass. Each timed pass covers both
    // building the tree and dumping it.
    if (ToDom(Profile()).dump() != Text()) state.SkipWithError("the DOM does not write the stored layout");
    for (auto _ : state) {
        std::string s = ToDom(Profile()).dump();
        benchmark::DoNotOptimize(s);
    }
    Bytes(state);
}
BENCHMARK(BM_Nlohmann_WriteFromRecords)->Unit(benchmark::kMicrosecond);

// Stops at the tree and fills no records, so its counterpart is BM_RapidJson_ParseDom, not the
// rows that end in a PlayerProfile.
void BM_Nlohmann_ParseDom(benchmark::State& state) {
    for (auto _ : state) {
        auto j = nlohmann::json::parse(Text());
        benchmark::DoNotOptimize(j);
    }
    Bytes(state);
}
BENCHMARK(BM_Nlohmann_ParseDom)->Unit(benchmark::kMicrosecond);

// --- RapidJSON --------------------------------------------------------------------------------

#ifdef CITYDRIVE_HAVE_RAPIDJSON

using RjWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// Declared ahead because RjOut and RjWrite call each other, for records inside records.
template <class T>
void RjWrite(RjWriter& w, T& v);

// Streams a record's fields straight to the writer, with no tree between. Each key must be
// followed by exactly one value, which RjWrite supplies. The length is passed along because a
// string_view need not end in a zero.
struct RjOut {
    RjWriter& w;
    template <class T>
    void operator()(std::string_view key, T& v) {
        w.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
        RjWrite(w, v);
    }
};

template <class T>
void RjWrite(RjWriter& w, T& v) {
    // bool has to be tested before the integral types, since it is one of them and would otherwise
    // be written as 1 or 0.
    if constexpr (std::is_same_v<T, bool>) {
        w.Bool(v);
    } else if constexpr (std::is_integral_v<T>) {
        w.Int(v);
    } else if constexpr (std::is_same_v<T, std::string>) {
        w.String(v.data(), static_cast<rapidjson::SizeType>(v.size()));
    } else if constexpr (std::is_same_v<T, std::vector<bool>>) {
        w.StartArray();
        for (bool b : v) w.Bool(b);
        w.EndArray();
    } else if constexpr (cd::IsVector<T>::value) {
        w.StartArray();
        for (auto& e : v) RjWrite(w, e);
        w.EndArray();
    } else if constexpr (cd::IsOptional<T>::value) {
        // An empty optional still writes null: RjOut has already written the key, and a key
        // without a value would not be valid JSON.
        if (v)
            RjWrite(w, *v);
        else
            w.Null();
    } else {
        cd::CallBeforeSerialize(v);
        w.StartObject();
        RjOut out{w};
        v.Reflect(out);
        w.EndObject();
    }
}

// Uses a new buffer and copies the text out, and both are part of the timed row; the row with the
// reused buffer avoids both.
std::string RjText(Game::PlayerProfile& p) {
    rapidjson::StringBuffer buffer;
    RjWriter w(buffer);
    RjWrite(w, p);
    return std::string(buffer.GetString(), buffer.GetSize());
}

void BM_RapidJson_WriteFromRecords(benchmark::State& state) {
    if (RjText(Profile()) != Text()) state.SkipWithError("RapidJSON does not write the stored layout");
    for (auto _ : state) {
        std::string s = RjText(Profile());
        benchmark::DoNotOptimize(s);
    }
    Bytes(state);
}
BENCHMARK(BM_RapidJson_WriteFromRecords)->Unit(benchmark::kMicrosecond);

// RapidJSON at its best for writing: one StringBuffer kept from run to run, its text used in place
// (no copy into a std::string).
void BM_RapidJson_WriteFromRecordsIntoReusedBuffer(benchmark::State& state) {
    rapidjson::StringBuffer buffer;
    for (auto _ : state) {
        // Clear keeps the buffer's memory for the next pass. The writer is made anew because it
        // tracks the nesting of a single document and has finished with it once the root object is
        // closed.
        buffer.Clear();
        RjWriter w(buffer);
        RjWrite(w, Profile());
        benchmark::DoNotOptimize(buffer.GetString());
    }
    if (std::string_view(buffer.GetString(), buffer.GetSize()) != Text())
        state.SkipWithError("RapidJSON does not write the stored layout");
    Bytes(state);
}
BENCHMARK(BM_RapidJson_WriteFromRecordsIntoReusedBuffer)->Unit(benchmark::kMicrosecond);

void BM_RapidJson_ParseDom(benchmark::State& state) {
    for (auto _ : state) {
        rapidjson::Document d;
        d.Parse(Text().data(), Text().size());
        if (d.HasParseError()) state.SkipWithError("parse error");
        benchmark::DoNotOptimize(d);
    }
    Bytes(state);
}
BENCHMARK(BM_RapidJson_ParseDom)->Unit(benchmark::kMicrosecond);

// RapidJSON's DOM, then the same lenient record walk as ours.
template <class T>
bool RjRead(const rapidjson::Value& j, T& out);

// The reading side of RjOut, led by the record's fields: each one looks up its own name in the
// JSON object. A missing key leaves the field as it was, a key no field asks for is never looked
// at, and RjRead's result is dropped so that one bad value does not stop the rest.
struct RjIn {
    const rapidjson::Value& obj;
    template <class T>
    void operator()(std::string_view key, T& v) {
        auto it = obj.FindMember(rapidjson::Value(key.data(), static_cast<rapidjson::SizeType>(key.size())));
        if (it != obj.MemberEnd()) RjRead(it->value, v);
    }
};

// Returns false when the JSON value has the wrong type. Scalars, lists and optionals are then left
// as they were; a record is filled field by field and fails only when the value is no object.
template <class T>
bool RjRead(const rapidjson::Value& j, T& out) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.IsBool()) return false;
        out = j.GetBool();
    } else if constexpr (std::is_integral_v<T>) {
        // IsInt also turns down numbers outside the range of int, such as 2147483648, and those
        // with a fraction, so GetInt never has to cut a value down.
        if (!j.IsInt()) return false;
        out = j.GetInt();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.IsString()) return false;
        out.assign(j.GetString(), j.GetStringLength());
    } else if constexpr (std::is_same_v<T, std::vector<bool>>) {
        if (!j.IsArray()) return false;
        // Collected aside and moved in only when complete: for [true, 1] the second element fails
        // and the field keeps its old list instead of a half-read one.
        std::vector<bool> list;
        list.reserve(j.Size());
        for (auto& e : j.GetArray()) {
            if (!e.IsBool()) return false;
            list.push_back(e.GetBool());
        }
        out = std::move(list);
    } else if constexpr (cd::IsVector<T>::value) {
        if (!j.IsArray()) return false;
        T list(j.Size());
        for (rapidjson::SizeType i = 0; i < j.Size(); ++i)
            if (!RjRead(j[i], list[i])) return false;
        out = std::move(list);
    } else if constexpr (cd::IsOptional<T>::value) {
        if (j.IsNull()) {
            out.reset();
            return true;
        }
        typename T::value_type v{};
        if (!RjRead(j, v)) return false;
        out = std::move(v);
    } else {
        if (!j.IsObject()) return false;
        RjIn in{j};
        out.Reflect(in);
        // Runs once the record's own fields are in. Nested records have had their hooks run by
        // then, because their RjRead calls finish inside Reflect.
        cd::CallAfterDeserialize(out);
    }
    return true;
}

void BM_RapidJson_ParseIntoRecords(benchmark::State& state) {
    for (auto _ : state) {
        rapidjson::Document d;
        d.Parse(Text().data(), Text().size());
        Game::PlayerProfile p;
        RjRead(d, p);
        benchmark::DoNotOptimize(p);
    }
    Bytes(state);
}
BENCHMARK(BM_RapidJson_ParseIntoRecords)->Unit(benchmark::kMicrosecond);

// RapidJSON without a DOM: its SAX reader (Reader::Parse with a handler; Debian's RapidJSON 1.1 has
// no pull interface) records the events in one flat array, strings pointing into one arena, and the
// records are filled from them in one walk with the same lenient rules as the DOM row (a value of
// the wrong type is skipped and the field keeps its default). Parse-then-walk, without a tree.
class RjPull {
public:
    // All numbers share one kind; Event::isInt tells those that fit an int from the rest.
    enum class Kind : uint8_t { Null, Bool, Number, String, Key, StartObject, EndObject, StartArray, EndArray };

    // Parses the whole text up front. One event for every four characters is ample for flags,
    // where even "true," takes five; denser text merely makes the vector grow. StringStream reads
    // up to the terminating zero, hence c_str(). Strings are copied into strings_, so the text is
    // not needed after the constructor.
    explicit RjPull(const std::string& text) {
        events_.reserve(text.size() / 4);
        strings_.reserve(text.size() / 4);
        rapidjson::Reader reader;
        rapidjson::StringStream stream(text.c_str());
        Handler handler{*this};
        failed_ = !reader.Parse(stream, handler);
    }

    // The next event; false at the end.
    bool Next() { return ++at_ < events_.size(); }
    // This and the accessors below read the current event without a bounds check, so they may be
    // called only after Next() has returned true. Which of them means something depends on the
    // kind.
    Kind kind() const { return events_[at_].kind; }
    bool boolean() const { return events_[at_].value != 0; }
    bool isInt() const { return events_[at_].isInt; }
    int integer() const { return static_cast<int>(events_[at_].value); }
    // The view stays good as long as this object does, because strings_ no longer grows after the
    // constructor.
    std::string_view text() const {
        const Event& e = events_[at_];
        return std::string_view(strings_.data() + e.value, e.length);
    }
    bool failed() const { return failed_; }

    // Skips the value whose first event is the current one.
    void Skip() {
        // Stops on the value's last event, not after it, so the caller's next Next() reaches what
        // follows. A scalar ends at once with depth 0. For [1,[2]] the depth goes 1, 1, 2, 2, 1, 0
        // and the walk ends on the outer EndArray.
        int depth = 0;
        do {
            if (kind() == Kind::StartObject || kind() == Kind::StartArray) ++depth;
            if (kind() == Kind::EndObject || kind() == Kind::EndArray) --depth;
        } while (depth > 0 && Next());
    }

private:
    // Text is kept as an offset and not as a pointer, because strings_ may move its memory while
    // it grows during the parse.
    struct Event {
        Kind kind;
        bool isInt;
        uint32_t length;
        int64_t value;  // a bool or an int, or where its text starts in strings_
    };
    // Receives the reader's callbacks and appends one event for each. They all return true, as
    // false would make the reader stop with an error.
    struct Handler : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Handler> {
        RjPull& p;
        explicit Handler(RjPull& pull) : p(pull) {}
        bool Add(Kind k, int64_t v = 0, bool isInt = false, uint32_t length = 0) {
            p.events_.push_back({k, isInt, length, v});
            return true;
        }
        bool Text(Kind k, const char* str, rapidjson::SizeType len) {
            // The size before appending is where this text begins: "money" followed by "gold"
            // gives start 0, length 5, then start 5, length 4.
            auto start = static_cast<int64_t>(p.strings_.size());
            p.strings_.append(str, len);
            return Add(k, start, false, len);
        }
        bool Null() { return Add(Kind::Null); }
        bool Bool(bool v) { return Add(Kind::Bool, v); }
        bool Int(int v) { return Add(Kind::Number, v, true); }
        // RapidJSON reports non-negative numbers here and only negative ones through Int, so the
        // range is checked: 2147483647 counts as an int, 2147483648 does not. The wider types
        // below record just that a number stood there, which makes RjPullRead skip it.
        bool Uint(unsigned v) { return Add(Kind::Number, v, v <= static_cast<unsigned>(std::numeric_limits<int>::max())); }
        bool Int64(int64_t) { return Add(Kind::Number); }
        bool Uint64(uint64_t) { return Add(Kind::Number); }
        bool Double(double) { return Add(Kind::Number); }
        bool String(const char* str, rapidjson::SizeType len, bool) { return Text(Kind::String, str, len); }
        bool Key(const char* str, rapidjson::SizeType len, bool) { return Text(Kind::Key, str, len); }
        bool StartObject() { return Add(Kind::StartObject); }
        bool EndObject(rapidjson::SizeType) { return Add(Kind::EndObject); }
        bool StartArray() { return Add(Kind::StartArray); }
        bool EndArray(rapidjson::SizeType) { return Add(Kind::EndArray); }
    };
    std::vector<Event> events_;
    std::string strings_;
    // The largest size_t stands for "before the first event": the first Next() wraps it round to
    // 0.
    size_t at_ = static_cast<size_t>(-1);
    bool failed_ = false;
};

// Reads the value whose first event is current into `out`; false (the value consumed, `out` as it
// was) when it is not of the field's type.
template <class T>
bool RjPullRead(RjPull& p, T& out);

// Works the other way round from RjIn: the text supplies a key, and Reflect offers every field
// until one has that name. `matched` is set even when the value turns out to have the wrong type,
// because RjPullRead has consumed it by then and a second skip would swallow the next key.
struct RjPullFields {
    RjPull& p;
    std::string_view key;
    bool matched = false;
    template <class T>
    void operator()(std::string_view name, T& v) {
        if (matched || name != key) return;
        matched = true;
        RjPullRead(p, v);
    }
};

template <class T>
bool RjPullRead(RjPull& p, T& out) {
    using Kind = RjPull::Kind;
    // Every branch leaves the cursor on the last event of the value, whether it was taken or
    // skipped; the loops for lists and records rely on that. The comma expression skips the value
    // and then returns false.
    if constexpr (std::is_same_v<T, bool>) {
        if (p.kind() != Kind::Bool) return p.Skip(), false;
        out = p.boolean();
    } else if constexpr (std::is_integral_v<T>) {
        if (p.kind() != Kind::Number || !p.isInt()) return p.Skip(), false;
        out = p.integer();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (p.kind() != Kind::String) return p.Skip(), false;
        out.assign(p.text());
    } else if constexpr (cd::IsVector<T>::value) {
        if (p.kind() != Kind::StartArray) return p.Skip(), false;
        T list;
        bool ok = true;
        // After a bad element the rest are still walked, to bring the cursor to this list's
        // EndArray. For [true, 1, false] the first is stored, the second fails, the third is
        // skipped and `out` keeps its old list. A nested EndArray cannot end the loop, since inner
        // values are consumed whole.
        while (p.Next() && p.kind() != Kind::EndArray) {
            if (!ok) {
                p.Skip();
                continue;
            }
            typename T::value_type e{};
            ok = RjPullRead(p, e);
            if (ok) list.push_back(std::move(e));
        }
        if (ok) out = std::move(list);
        return ok;
    } else if constexpr (cd::IsOptional<T>::value) {
        if (p.kind() == Kind::Null) {
            out.reset();
            return true;
        }
        typename T::value_type v{};
        if (!RjPullRead(p, v)) return false;
        out = std::move(v);
    } else {
        if (p.kind() != Kind::StartObject) return p.Skip(), false;
        // Ends on the record's EndObject, the last event of its value.
        while (p.Next() && p.kind() == Kind::Key) {
            std::string_view key = p.text();
            if (!p.Next()) return false;
            RjPullFields fields{p, key};
            out.Reflect(fields);
            // Without this the value of an unknown key would be taken for the next key, and the
            // loop would end in the middle of the record.
            if (!fields.matched) p.Skip();
        }
        cd::CallAfterDeserialize(out);
    }
    return true;
}

void BM_RapidJson_SaxIntoRecords(benchmark::State& state) {
    {
        // One full round trip before the timing, in a scope of its own so that its memory is
        // released first. Next() must come before RjPullRead, to put the cursor on the root
        // object. The timed loop leaves these checks out because the text is the same.
        Game::PlayerProfile p;
        RjPull pull(Text());
        if (pull.failed() || !pull.Next() || !RjPullRead(pull, p) || cd::ToJson(p) != Text())
            state.SkipWithError("RapidJSON's SAX reader does not read the stored profile back");
    }
    for (auto _ : state) {
        Game::PlayerProfile p;
        RjPull pull(Text());
        pull.Next();
        RjPullRead(pull, p);
        benchmark::DoNotOptimize(p);
    }
    Bytes(state);
}
BENCHMARK(BM_RapidJson_SaxIntoRecords)->Unit(benchmark::kMicrosecond);

#endif

}  // namespace

int main(int argc, char** argv) {
    // Log output is switched off first so that console writes do not end up in the measured times.
    cd::Log::SetConsoleEnabled(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Goes to stderr so that the results on stdout stay readable for tools.
    std::fprintf(stderr, "profile: %zu bytes, %d cities x %d collectables x 4 kinds, %d cars\n", Text().size(), kCities,
                 kCollectables, kCars);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
