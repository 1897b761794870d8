#include "platform/io/preferences_store.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <thread>

#include "faulty_file_ops.h"
#include "platform/core/log.h"
#include "platform/io/atomic_file.h"
#include "support/test_support.h"

namespace cd {
namespace {

namespace fs = std::filesystem;
using test::FaultyFileOps;
using test::Op;

class PreferencesStoreTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetConsoleEnabled(false); }
    void TearDown() override { Log::SetConsoleEnabled(true); }

    fs::path File() const { return dir_ / "prefs.json"; }

    // Files next to the store whose name starts with `prefix`.
    std::vector<fs::path> Siblings(const std::string& prefix) const {
        std::vector<fs::path> found;
        for (auto& e : fs::directory_iterator(dir_.path()))
            if (e.path().filename().string().rfind(prefix, 0) == 0) found.push_back(e.path());
        return found;
    }

    test::TempDir dir_;
};

// Temporary files of saves left next to `file`.
std::vector<fs::path> Temporaries(const fs::path& file) {
    std::vector<fs::path> found;
    for (auto& e : fs::directory_iterator(file.parent_path()))
        if (AtomicFile::IsTemporaryOf(file, e.path())) found.push_back(e.path());
    return found;
}

TEST_F(PreferencesStoreTest, AbsentKeyOrOtherTypeReadsAsDefault) {
    PreferencesStore store;
    EXPECT_EQ(store.GetString("none", "def"), "def");
    EXPECT_EQ(store.GetInt("none", 7), 7);
    EXPECT_EQ(store.GetFloat("none", 1.5f), 1.5f);
    EXPECT_FALSE(store.HasKey("none"));

    store.SetString("s", "5");
    store.SetInt("i", 5);
    store.SetFloat("f", 5.f);
    EXPECT_EQ(store.GetInt("s", -1), -1);
    EXPECT_EQ(store.GetFloat("s", -1.f), -1.f);
    EXPECT_EQ(store.GetString("i", "d"), "d");
    EXPECT_EQ(store.GetFloat("i", -1.f), -1.f);
    EXPECT_EQ(store.GetInt("f", -1), -1);
    EXPECT_EQ(store.GetString("f", "d"), "d");
    EXPECT_TRUE(store.HasKey("s") && store.HasKey("i") && store.HasKey("f"));

    // A write of another type replaces the value.
    store.SetInt("s", 9);
    EXPECT_EQ(store.GetInt("s"), 9);
    EXPECT_EQ(store.GetString("s", "gone"), "gone");
}

TEST_F(PreferencesStoreTest, DeleteKeyAndDeleteAllSurviveAFlush) {
    {
        PreferencesStore store(File());
        store.SetInt("a", 1);
        store.SetInt("b", 2);
        store.SetString("c", "3");
        store.DeleteKey("b");
        store.DeleteKey("never there");
        ASSERT_TRUE(store.Flush());
    }
    {
        PreferencesStore store(File());
        EXPECT_TRUE(store.HasKey("a"));
        EXPECT_FALSE(store.HasKey("b"));
        EXPECT_EQ(store.GetString("c"), "3");
        store.DeleteAll();
        EXPECT_FALSE(store.HasKey("a"));
        ASSERT_TRUE(store.Flush());
    }
    EXPECT_EQ(PreferencesStore(File()).Size(), 0u);
}

TEST_F(PreferencesStoreTest, WritesReachTheDiskOnlyOnFlush) {
    FaultyFileOps ops;
    PreferencesStore store(File(), &ops);
    store.SetInt("a", 1);
    EXPECT_FALSE(fs::exists(File()));
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(PreferencesStore(File()).GetInt("a"), 1);

    // Nothing changed (a write of the same value included): no disk work at all.
    store.SetInt("a", 1);
    store.DeleteKey("absent");
    ops.ResetCalls();
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(ops.Calls(Op::Open) + ops.Calls(Op::Fsync) + ops.Calls(Op::SyncDirectory), 0);
}

TEST_F(PreferencesStoreTest, InMemoryStoreFlushesToNothing) {
    PreferencesStore store;
    store.SetInt("a", 1);
    EXPECT_TRUE(store.Flush());
    EXPECT_TRUE(store.File().empty());
    EXPECT_EQ(store.GetInt("a"), 1);
}

TEST_F(PreferencesStoreTest, KeyThatIsNotUtf8IsRefused) {
    PreferencesStore store;
    EXPECT_THROW(store.SetInt("bad\xff", 1), std::invalid_argument);
    EXPECT_EQ(store.Size(), 0u);
}

TEST_F(PreferencesStoreTest, MissingFileIsAnEmptyStore) {
    LogCapture log;
    PreferencesStore store(File());
    EXPECT_EQ(store.Size(), 0u);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(Siblings("prefs.json").empty());
}

TEST_F(PreferencesStoreTest, DamagedFileIsSetAsideAndTheStoreStartsEmpty) {
    const std::string entries = R"("version":1,"entries":)";
    const std::string cases[] = {
        "",
        "{",
        "garbage",
        "[1,2,3]",
        "{\"version\":1,\"entries\":{\"a\":{\"text\":\"\xff\"}}}",  // not UTF-8: not JSON
        R"({"entries":{}})",
        R"({"version":2,"entries":{}})",
        "{" + entries + "[]}",
        "{" + entries + R"({"a":5}})",
        "{" + entries + R"({"a":{}}})",
        "{" + entries + R"({"a":{"int":1,"float":2}}})",
        "{" + entries + R"({"a":{"int":"1"}}})",
        "{" + entries + R"({"a":{"int":1.5}}})",
        "{" + entries + R"({"a":{"int":2147483648}}})",
        "{" + entries + R"({"a":{"float":1e300}}})",
        "{" + entries + R"({"a":{"float":null}}})",
        "{" + entries + R"({"a":{"bytes":"\u0100"}}})",
        "{" + entries + R"({"a":{"bool":true}}})",
        "{" + entries + R"({"a":{"text":3}}})",
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad);
        test::WriteFile(File(), bad);
        LogCapture log;
        PreferencesStore store(File());
        EXPECT_EQ(store.Size(), 0u);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "damaged"));
        EXPECT_FALSE(fs::exists(File()));
        auto aside = Siblings("prefs.json.broken-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(test::ReadFile(aside[0]), bad);

        // The game goes on and saves normally; the damaged file stays for a look.
        store.SetInt("after", 1);
        ASSERT_TRUE(store.Flush());
        EXPECT_EQ(PreferencesStore(File()).GetInt("after"), 1);
        EXPECT_EQ(test::ReadFile(aside[0]), bad);
        fs::remove(aside[0]);
    }
}

TEST_F(PreferencesStoreTest, EachDamagedFileKeepsItsOwnCopy) {
    for (const char* bad : {"first", "second", "third"}) {
        test::WriteFile(File(), bad);
        PreferencesStore store(File());
    }
    std::multiset<std::string> kept;
    for (auto& p : Siblings("prefs.json.broken-")) kept.insert(test::ReadFile(p));
    EXPECT_EQ(kept, (std::multiset<std::string>{"first", "second", "third"}));
}

// A player's store with one thing in it that does not read. Only that is dropped (and named in the
// log by its key); every other entry is kept; the original bytes are kept aside once, however often
// the store is opened before it is next written; the next flush writes the store without it.
TEST_F(PreferencesStoreTest, WhatDoesNotReadIsDroppedAndEveryOtherEntryKept) {
    const std::string good =
        R"("AgeConsent":{"int":1},"Profile":{"text":"{\"money\":5000}"},"lang":{"text":"Russian"},)"
        R"("track_0_best_time":{"float":62.5})";
    auto store = [&](const std::string& extra, const std::string& version = R"(,"version":1)") {
        return R"({"entries":{)" + good + extra + "}" + version + "}";
    };
    struct Case {
        const char* name;
        std::string text;
        const char* logged;  // what the log names
    };
    const Case cases[] = {
        {"a float that is text", store(R"(,"SoundVolume":{"float":"loud"})"), R"("SoundVolume" is not a float)"},
        {"an int past 32 bits", store(R"(,"sHumans":{"int":2147483648})"), R"("sHumans" is not a 32-bit integer)"},
        {"an unknown type tag", store(R"(,"sLang":{"colour":"red"})"), R"("sLang" has an unknown type "colour")"},
        {"two typed values", store(R"(,"sQuality":{"int":1,"float":2})"), R"("sQuality" is not an object)"},
        {"a value of the wrong kind", store(R"(,"MusicPlayer.Volume":{"text":[1]})"), R"("MusicPlayer.Volume" holds)"},
        {"an entry that is no object", store(R"(,"PlayerName":"Ann")"), R"("PlayerName" is not an object)"},
        {"bytes above U+00FF", store(R"(,"raw":{"bytes":"\u0100"})"), R"("raw" holds a character above U+00FF)"},
        {"a key with a line break", store(R"(,"two\nlines":{"int":"1"})"), R"("two\nlines" holds)"},
        {"a newer format version", store("", R"(,"version":2)"), "format version 2, not 1"},
        {"no format version", store("", ""), "no format version"},
        {"cut short inside an entry", R"({"entries":{)" + good + R"(,"SoundVolume":{"flo)", R"(inside "SoundVolume")"},
        {"text after the store", store("") + "}{", "more text after the value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const fs::path file = dir / "prefs.json";
        test::WriteFile(file, c.text);
        for (int start = 0; start < 2; ++start) {
            LogCapture log;
            PreferencesStore s(file);
            EXPECT_EQ(s.Size(), 4u);
            EXPECT_EQ(s.GetInt("AgeConsent"), 1);
            EXPECT_EQ(s.GetString("Profile"), R"({"money":5000})");
            EXPECT_EQ(s.GetString("lang"), "Russian");
            EXPECT_EQ(s.GetFloat("track_0_best_time"), 62.5f);
            EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged)) << (log.Lines().empty() ? "" : log.Lines()[0].text);
            EXPECT_TRUE(log.Contains(LogLevel::Error, "damaged"));
            for (auto& line : log.Lines()) EXPECT_EQ(line.text.find('\n'), std::string::npos) << line.text;
            EXPECT_EQ(test::ReadFile(file), c.text) << "the store itself stays until it is next written";
            std::vector<fs::path> aside;
            for (auto& e : fs::directory_iterator(dir.path()))
                if (e.path().filename().string().rfind("prefs.json.broken-", 0) == 0) aside.push_back(e.path());
            ASSERT_EQ(aside.size(), 1u) << "start " << start;
            EXPECT_EQ(test::ReadFile(aside[0]), c.text);
            EXPECT_EQ(s.Loaded().keptAs, aside[0]);
        }
        {
            PreferencesStore s(file);
            ASSERT_TRUE(s.Flush()) << "a flush after a load that dropped something writes";
        }
        LogCapture log;
        PreferencesStore clean(file);
        EXPECT_TRUE(log.Lines().empty());
        EXPECT_FALSE(clean.Loaded().Damaged());
        EXPECT_EQ(clean.Size(), 4u);
    }
}

// Looking at a damaged store changes nothing: no copy, no move, no clean-up, no log; the caller
// learns what is wrong from the load report.
TEST_F(PreferencesStoreTest, AReadOnlyStoreReportsDamageAndTouchesNothing) {
    const std::string partly = R"({"entries":{"lang":{"text":"Russian"},"sHumans":{"int":1e3}},"version":1})";
    const std::string notJson = "money: lots";
    for (const std::string& text : {partly, notJson}) {
        SCOPED_TRACE(text);
        test::TempDir dir;
        const fs::path file = dir / "prefs.json";
        test::WriteFile(file, text);
        test::WriteFile(dir / "prefs.json.tmp-0a1b2c3d", "a save in flight");
        LogCapture log;
        PreferencesStore s(file, nullptr, PreferencesStore::Access::ReadOnly);
        EXPECT_TRUE(s.Loaded().Damaged());
        EXPECT_TRUE(s.Loaded().keptAs.empty());
        EXPECT_TRUE(log.Lines().empty());
        if (text == partly) {
            EXPECT_FALSE(s.Loaded().nothingRead);
            EXPECT_EQ(s.GetString("lang"), "Russian");
            ASSERT_EQ(s.Loaded().problems.size(), 1u);
            EXPECT_THAT(s.Loaded().problems[0], ::testing::HasSubstr(R"("sHumans" is not a 32-bit integer)"));
        } else {
            EXPECT_TRUE(s.Loaded().nothingRead);
            EXPECT_EQ(s.Size(), 0u);
        }
        s.SetInt("x", 1);
        EXPECT_FALSE(s.Flush());
        std::set<std::string> names;
        for (auto& e : fs::directory_iterator(dir.path())) names.insert(e.path().filename().string());
        EXPECT_EQ(names, (std::set<std::string>{"prefs.json", "prefs.json.tmp-0a1b2c3d"}));
        EXPECT_EQ(test::ReadFile(file), text);
    }
}

TEST_F(PreferencesStoreTest, ExoticTextsRoundTripExactly) {
    std::string everyByte;
    for (int b = 1; b < 256; ++b) everyByte.push_back(static_cast<char>(b));
    const std::pair<std::string, std::string> cases[] = {
        {"empty", ""},
        {"quotes", R"(say "hi" and 'bye')"},
        {"backslashes", R"(C:\path\to\ \" \\n)"},
        {"newlines and controls", "line1\nline2\r\n\ttab\x01\x1f\x7f"},
        {"embedded NUL", std::string("a\0b", 3)},
        {"non-ASCII UTF-8", "Привет, 世界, 🚗, e\u0301"},
        {"every byte", everyByte},
        {"lone continuation", "\x80"},
        {"overlong slash", "\xC0\xAF"},
        {"surrogate half", "\xED\xA0\x80"},
        {"past U+10FFFF", "\xF4\x90\x80\x80"},
        {"truncated sequence", "ok\xE2\x82"},
        {"latin-1 that looks encoded", "\xC3\xA9"},  // valid UTF-8 "é": must stay a text of 2 bytes
        {"JSON inside", R"({"money":200,"name":"a\"b"})"},
        {"large", std::string(1 << 20, 'z') + "\xff"},
        {"ключ \"с\" кавычками", "key is non-ASCII"},
    };
    {
        PreferencesStore store(File());
        for (const auto& [key, text] : cases) store.SetString(key, text);
        ASSERT_TRUE(store.Flush());
    }
    // The file is plain, valid JSON, whatever the texts held.
    EXPECT_TRUE(nlohmann::json::accept(test::ReadFile(File())));
    LogCapture log;
    PreferencesStore loaded(File());
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(loaded.Size(), std::size(cases));
    for (const auto& [key, text] : cases) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(loaded.GetString(key, "absent") == text);  // no dump of a megabyte on failure
        EXPECT_EQ(loaded.GetInt(key, -1), -1);
    }
}

TEST_F(PreferencesStoreTest, NumbersRoundTripWithTheirType) {
    const int ints[] = {0, 1, -1, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
    const float floats[] = {0.1f,
                            -0.f,
                            1.f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::lowest(),
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    {
        PreferencesStore store(File());
        for (int i : ints) store.SetInt(fmt::format("i{}", i), i);
        for (size_t k = 0; k < std::size(floats); ++k) store.SetFloat(fmt::format("f{}", k), floats[k]);
        store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        ASSERT_TRUE(store.Flush());
    }
    PreferencesStore loaded(File());
    for (int i : ints) {
        EXPECT_EQ(loaded.GetInt(fmt::format("i{}", i), 42), i);
        EXPECT_EQ(loaded.GetFloat(fmt::format("i{}", i), 42.f), 42.f);
    }
    for (size_t k = 0; k < std::size(floats); ++k) {
        float got = loaded.GetFloat(fmt::format("f{}", k), 42.f);
        EXPECT_EQ(std::memcmp(&got, &floats[k], sizeof got), 0) << k << ": " << got;  // bit for bit, -0 too
        EXPECT_EQ(loaded.GetInt(fmt::format("f{}", k), 42), 42);
    }
    EXPECT_TRUE(std::isnan(loaded.GetFloat("nan")));
}

// The file is the one the store wrote before through nlohmann's DOM, byte for byte, whatever the
// texts, bytes and numbers: older builds read what we write.
TEST_F(PreferencesStoreTest, TheFileIsTheDocumentTheEarlierWriterMade) {
    using nlohmann::json;
    PreferencesStore store;
    json entries = json::object();
    auto text = [&](const std::string& key, const std::string& value) {
        store.SetString(key, value);
        entries[key]["text"] = value;
    };
    text("Profile", R"({"money":200,"name":"a\"b","flags":[true,false]})");
    text("ключ \"с\" кавычками", "line1\nline2\r\n\ttab\x01\x1f\x7f Привет 🚗");
    text("empty", "");
    store.SetString("raw", std::string("ok\xff\x80\0z", 6));
    entries["raw"]["bytes"] = std::string("ok\xC3\xBF\xC2\x80\0z", 8);  // each byte as the code point of its value
    for (int i : {0, -1, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
        store.SetInt(fmt::format("i{}", i), i);
        entries[fmt::format("i{}", i)]["int"] = i;
    }
    const float floats[] = {
        0.1f, -0.f, 1.f, 62.5f, 1e30f, std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min()};
    for (size_t k = 0; k < std::size(floats); ++k) {
        store.SetFloat(fmt::format("f{}", k), floats[k]);
        entries[fmt::format("f{}", k)]["float"] = floats[k];
    }
    store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    entries["nan"]["float"] = "nan";
    store.SetFloat("-inf", -std::numeric_limits<float>::infinity());
    entries["-inf"]["float"] = "-inf";
    const json earlier = {{"version", 1}, {"entries", entries}};

    const std::string ours = store.Serialize();
    EXPECT_EQ(json::parse(ours), earlier);
    EXPECT_EQ(ours, earlier.dump() + "\n");
}

// --- Atomic flushes -----------------------------------------------------------------------------

std::string BigValue(int version, size_t size) {
    std::string s = fmt::format("v{:08d}:", version);
    while (s.size() < size) s += s.substr(0, std::min(s.size(), size - s.size()));
    return s;
}

void Fill(PreferencesStore& store, int version, size_t bigSize = 40000) {
    store.SetInt("counter", version);
    store.SetString("big", BigValue(version, bigSize));
    store.SetFloat("half", version / 2.f);
    for (int i = 0; i < 50; ++i) store.SetInt(fmt::format("k{}", i), version * 100 + i);
    if (version % 2)
        store.DeleteKey("even");
    else
        store.SetString("even", "yes");
}

// Checks that `file` loads cleanly and holds exactly one whole version; returns it.
int LoadedVersion(const fs::path& file, size_t bigSize = 40000) {
    LogCapture log;
    PreferencesStore store(file);
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
    int v = store.GetInt("counter", -1);
    EXPECT_TRUE(store.GetString("big") == BigValue(v, bigSize));
    EXPECT_EQ(store.GetFloat("half"), v / 2.f);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(store.GetInt(fmt::format("k{}", i)), v * 100 + i);
    EXPECT_EQ(store.HasKey("even"), v % 2 == 0);
    return v;
}

const char* Name(Op op) {
    switch (op) {
        case Op::Open:
            return "create";
        case Op::Write:
            return "write";
        case Op::Fsync:
            return "fsync";
        case Op::Close:
            return "close";
        case Op::Rename:
            return "rename";
        case Op::SyncDirectory:
            return "folder sync";
        default:
            return "?";
    }
}

// Whatever sits at the old fixed temporary name, or at a name like ours, never stops a save;
// opening the store removes only the files a killed save of ours left.
TEST_F(PreferencesStoreTest, NothingNextToTheFileStopsASave) {
    fs::create_directory(dir_ / "prefs.json.tmp");
    fs::create_directory(dir_ / "prefs.json.tmp-folder00");
    test::WriteFile(dir_ / "prefs.json.tmp-0a1b2c3d", "left by a killed save");
    test::WriteFile(dir_ / "prefs.json.tmp-notours", "someone else's");
    PreferencesStore store(File());
    EXPECT_FALSE(fs::exists(dir_ / "prefs.json.tmp-0a1b2c3d"));
    for (int v = 1; v <= 3; ++v) {
        Fill(store, v);
        ASSERT_TRUE(store.Flush());
        EXPECT_EQ(LoadedVersion(File()), v);
    }
    EXPECT_TRUE(fs::is_directory(dir_ / "prefs.json.tmp"));
    EXPECT_TRUE(fs::is_directory(dir_ / "prefs.json.tmp-folder00"));
    EXPECT_TRUE(fs::exists(dir_ / "prefs.json.tmp-notours"));
}

// Every operation of a flush, in turn, fails (once, or from then on). The file on disk is always
// the whole old store or the whole new one, no temporary file stays, the failure is reported and
// logged, and the next flush writes the values still held in memory.
TEST_F(PreferencesStoreTest, FlushFailingAtAnyOperationLeavesAWholeStore) {
    const Op kinds[] = {Op::Open, Op::Write, Op::Fsync, Op::Close, Op::Rename, Op::SyncDirectory};
    int cases = 0;
    for (Op op : kinds) {
        for (bool forever : {false, true}) {
            for (int n = 1;; ++n) {
                SCOPED_TRACE(fmt::format("{} #{} fails{}", Name(op), n, forever ? " from then on" : ""));
                test::TempDir dir;
                const fs::path file = dir / "prefs.json";
                FaultyFileOps ops;
                ops.maxWrite = 4096;  // many short writes, so every one of them gets its turn
                PreferencesStore store(file, &ops);
                Fill(store, 1);
                ASSERT_TRUE(store.Flush());
                const std::string oldText = test::ReadFile(file);
                Fill(store, 2);
                const std::string newText = store.Serialize();

                ops.ResetCalls();
                ops.fault = FaultyFileOps::Fault{op, n, forever, EIO};
                LogCapture log;
                bool ok = store.Flush();
                if (ops.Calls(op) < n) {
                    // The flush is done before the Nth call of this kind: every N has had its turn.
                    EXPECT_TRUE(ok);
                    EXPECT_GT(n, 1);
                    break;
                }
                ++cases;
                EXPECT_FALSE(ok);
                EXPECT_TRUE(log.Contains(LogLevel::Error, "Could not save preferences"));
                const std::string onDisk = test::ReadFile(file);
                // Only a failing folder sync comes after the rename.
                EXPECT_TRUE(onDisk == (op == Op::SyncDirectory ? newText : oldText));
                EXPECT_TRUE(Temporaries(file).empty());
                EXPECT_EQ(LoadedVersion(file), op == Op::SyncDirectory ? 2 : 1);
                EXPECT_EQ(store.GetInt("counter"), 2);

                ops.fault.reset();
                ASSERT_TRUE(store.Flush());
                EXPECT_TRUE(test::ReadFile(file) == newText);
            }
        }
    }
    EXPECT_GT(cases, 2 * 6);  // the writes had several turns each
}

TEST_F(PreferencesStoreTest, FullDiskLeavesTheOldStore) {
    struct Case {
        const char* name;
        size_t maxWrite;
        int failingWrite;
    };
    const Case cases[] = {
        {"first write finds the disk full", static_cast<size_t>(-1), 1},
        {"a short write, then the disk is full", 10000, 2},
        {"full after many writes", 1000, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const fs::path file = dir / "prefs.json";
        FaultyFileOps ops;
        PreferencesStore store(file, &ops);
        Fill(store, 1);
        ASSERT_TRUE(store.Flush());
        const std::string oldText = test::ReadFile(file);

        Fill(store, 2);
        ops.maxWrite = c.maxWrite;
        ops.fault = FaultyFileOps::Fault{Op::Write, c.failingWrite, true, ENOSPC};
        LogCapture log;
        EXPECT_FALSE(store.Flush());
        EXPECT_TRUE(log.Contains(LogLevel::Error, std::strerror(ENOSPC)));
        EXPECT_TRUE(test::ReadFile(file) == oldText);
        EXPECT_TRUE(Temporaries(file).empty());

        // Space is freed: the values kept in memory go out.
        ops.fault.reset();
        ASSERT_TRUE(store.Flush());
        EXPECT_EQ(LoadedVersion(file), 2);
    }
}

// A slow disk: small writes that take their time, so a kill often lands in the middle of a save
// (and a save that wrote in place would be caught half-way).
class SlowFileOps : public FileOps {
public:
    ssize_t Write(int fd, const void* data, size_t size) override {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        return FileOps::Write(fd, data, std::min<size_t>(size, 1024));
    }
};

// A process killed at a random moment while it saves over and over never leaves a torn or empty
// store, whether each save waits for its write or a stream of saves goes to the writer thread;
// the next start cleans up what the killed write left.
TEST_F(PreferencesStoreTest, KilledWhileFlushingLeavesAWholeStore) {
    {
        PreferencesStore store(File());
        Fill(store, 0);
        ASSERT_TRUE(store.Flush());
    }
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(fmt::format("seed {}", seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delayMs(30, 100);

    int last = 0;
    for (bool background : {false, true}) {
        SCOPED_TRACE(background ? "saving in the background" : "flushing and waiting");
        const int before = last;
        for (int round = 0; round < 12; ++round) {
            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                SlowFileOps ops;
                PreferencesStore store(File(), &ops);
                int v = store.GetInt("counter");
                // Ends by itself should the parent never come back for it.
                auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (std::chrono::steady_clock::now() < giveUp) {
                    Fill(store, ++v);
                    if (background)
                        store.FlushInBackground();
                    else
                        store.Flush();
                }
                _exit(0);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(rng)));
            kill(child, SIGKILL);
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status));

            int v = LoadedVersion(File());
            EXPECT_GE(v, last) << "round " << round;
            last = v;
            EXPECT_TRUE(Temporaries(File()).empty());
        }
        EXPECT_GT(last, before);  // the children did get saves done
    }
    EXPECT_TRUE(Siblings("prefs.json.broken").empty());
}

// --- The writer thread ------------------------------------------------------------------------

// Remembers the counter of every store the writer put in place, in order; each write takes a while.
class RecordingFileOps : public FileOps {
public:
    ssize_t Write(int fd, const void* data, size_t size) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return FileOps::Write(fd, data, size);
    }
    int Rename(const fs::path& from, const fs::path& to) override {
        put.push_back(PreferencesStore(from, nullptr, PreferencesStore::Access::ReadOnly).GetInt("counter", -1));
        return FileOps::Rename(from, to);
    }
    std::vector<int> put;  // read by the test only after the writer is done
};

// Many saves in quick succession: the writer never waits for the disk of a copy a newer save has
// replaced, writes the copies it does in the order they were made, and ends with the latest, which
// reaches the disk without anyone waiting for it.
TEST_F(PreferencesStoreTest, TheLatestOfManyQuickSavesIsWhatIsOnDisk) {
    RecordingFileOps ops;
    PreferencesStore store(File(), &ops);
    for (int v = 1; v <= 200; ++v) {
        Fill(store, v);
        store.FlushInBackground();
    }
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (PreferencesStore(File(), nullptr, PreferencesStore::Access::ReadOnly).GetInt("counter") != 200 &&
           std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(store.Wait());
    EXPECT_EQ(LoadedVersion(File()), 200);
    ASSERT_FALSE(ops.put.empty());
    EXPECT_EQ(ops.put.back(), 200);
    EXPECT_TRUE(std::is_sorted(ops.put.begin(), ops.put.end()) &&
                std::adjacent_find(ops.put.begin(), ops.put.end()) == ops.put.end());
    EXPECT_LT(ops.put.size(), 100u) << "copies that a newer save replaced are skipped";
}

// The end of a store (the end of a run) waits for the write it was asked for.
TEST_F(PreferencesStoreTest, AnExitRightAfterASaveWaitsForIt) {
    for (bool handedOver : {true, false}) {
        SCOPED_TRACE(handedOver ? "handed to the writer" : "asked for at the end of the frame");
        {
            SlowFileOps ops;
            PreferencesStore store(File(), &ops);
            Fill(store, handedOver ? 7 : 8);
            if (handedOver)
                store.FlushInBackground();
            else
                store.RequestFlush();
        }
        EXPECT_EQ(LoadedVersion(File()), handedOver ? 7 : 8);
    }
}

// A write that fails in the background is logged by the next save or wait, and the next save
// writes again even when nothing changed.
TEST_F(PreferencesStoreTest, AFailedWriteIsLoggedAndTheNextSaveRetries) {
    FaultyFileOps ops;
    PreferencesStore store(File(), &ops);
    Fill(store, 1);
    ASSERT_TRUE(store.Flush());

    ops.ResetCalls();
    ops.fault = FaultyFileOps::Fault{Op::Rename, 1, false, EIO};
    LogCapture log;
    Fill(store, 2);
    store.FlushInBackground();
    EXPECT_FALSE(store.Wait());
    EXPECT_EQ(log.Count("Could not save preferences"), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, std::strerror(EIO)));
    EXPECT_THAT(store.LastWriteError(), ::testing::HasSubstr("rename"));
    EXPECT_EQ(LoadedVersion(File()), 1);

    store.FlushInBackground();  // nothing changed since
    EXPECT_TRUE(store.Wait());
    EXPECT_EQ(LoadedVersion(File()), 2);
    EXPECT_EQ(store.LastWriteError(), "");
    EXPECT_EQ(log.Count("Could not save preferences"), 1);

    // A failure nobody waited for is logged by the next save, from the saving thread.
    ops.ResetCalls();
    ops.fault = FaultyFileOps::Fault{Op::Fsync, 1, false, ENOSPC};
    Fill(store, 3);
    store.FlushInBackground();
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (store.LastWriteError().empty()) {
        ASSERT_LT(std::chrono::steady_clock::now(), giveUp);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(log.Contains(LogLevel::Error, std::strerror(ENOSPC)));
    Fill(store, 4);
    store.FlushInBackground();
    EXPECT_TRUE(log.Contains(LogLevel::Error, std::strerror(ENOSPC)));
    EXPECT_TRUE(store.Wait());
    EXPECT_EQ(LoadedVersion(File()), 4);
}

// A value saved several times before anything needs it is made once, when the store is flushed
// or read, as it is then.
TEST_F(PreferencesStoreTest, ALazyTextIsMadeOnceWhenItIsNeeded) {
    PreferencesStore store(File());
    int made = 0;
    std::string current = "first";
    auto maker = [&] {
        ++made;
        return current;
    };
    store.SetStringLazily("Profile", maker);
    store.SetStringLazily("Profile", maker);
    EXPECT_TRUE(store.HasKey("Profile"));
    EXPECT_EQ(made, 0);
    current = "second";
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(made, 1);
    EXPECT_EQ(PreferencesStore(File()).GetString("Profile"), "second");

    current = "read";
    store.SetStringLazily("Profile", maker);
    EXPECT_EQ(store.GetString("Profile"), "read");
    EXPECT_EQ(store.GetString("Profile"), "read");
    EXPECT_EQ(made, 2);

    store.SetStringLazily("Profile", maker);
    store.SetString("Profile", "set over it");
    store.SetStringLazily("other", maker);
    store.DeleteKey("other");
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(made, 2);
    PreferencesStore reread(File());
    EXPECT_EQ(reread.GetString("Profile"), "set over it");
    EXPECT_FALSE(reread.HasKey("other"));
}

}  // namespace
}  // namespace cd
